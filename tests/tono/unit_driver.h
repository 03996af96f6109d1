// Drives a unit stand-in on the simulated band (quiet unless asked) on virtual time as
// the PC's UART would: sends bytes a character time apart, takes every byte the unit
// has for the PC with its arrival time, and jumps from one of the unit's events to the
// next. Fails the test if the unit ever asks to be woken at or before the present with
// nothing due (a stall).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tono/band/band_air.h"
#include "tono/sim_unit.h"
#include "tono/unit/unit.h"

namespace tono {

inline constexpr uint64_t kMs = 1000;
inline constexpr uint64_t kSecond = 1'000'000;
inline constexpr uint64_t kLineCharUs = 8334;

struct ReceivedByte {
  uint64_t at_us;
  pc::RxByte byte;
};

class UnitDriver {
 public:
  explicit UnitDriver(SimOptions options = {1, true})
      : band(options.seed, options.quiet, options.first_call_us) {
    unit.AttachAir(&band);
    unit.SetControl(true, true);
  }

  // Bytes to the unit at line pace.
  void Send(std::string_view bytes) {
    for (char c : bytes) {
      unit.Transmit(now, static_cast<uint8_t>(c));
      RunFor(kLineCharUs);
    }
  }

  void RunFor(uint64_t duration_us) {
    const uint64_t end = now + duration_us;
    while (true) {
      Drain();
      const uint64_t next = unit.NextEventUs();
      if (next <= now) {
        ADD_FAILURE() << "unit stalls at " << now << " us (next event " << next << ")";
        break;
      }
      if (next > end) break;
      now = next;
      unit.Advance(now);
    }
    now = end;
    unit.Advance(now);
    Drain();
  }

  // Runs until the received text holds needle (true) or the time is up (false).
  bool RunUntil(std::string_view needle, uint64_t limit_us, std::size_t from = 0) {
    const uint64_t end = now + limit_us;
    while (now < end) {
      RunFor(std::min<uint64_t>(100 * kMs, end - now));
      if (Text(from).find(needle) != std::string::npos) return true;
    }
    return false;
  }

  std::string Text(std::size_t from = 0) const {
    std::string text;
    for (std::size_t i = from; i < got.size(); ++i) text += static_cast<char>(got[i].byte.value);
    return text;
  }

  BandAir band;
  Unit unit;
  uint64_t now = 0;
  std::vector<ReceivedByte> got;

 private:
  void Drain() {
    pc::RxByte b;
    while (unit.Receive(now, b)) got.push_back({now, b});
  }
};

}  // namespace tono
