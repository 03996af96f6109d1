// Test support for the canned transmissions: the station set up as K1ABC with code KABC,
// the type-ahead text sent out to the end, and the line's bytes as a reader writes them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "dorv777/link/tono_commands.h"
#include "dorv777/station/settings.h"
#include "dorv777/traffic/type_ahead.h"
#include "pc/rt/console.h"
#include "tests/dorv777/link/link_test_support.h"
#include "tests/harness/harness.h"

namespace cannedtest {

inline constexpr uint32_t kErrorBeepHigh_hz = 1000, kErrorBeepLow_hz = 500;

// The station K1ABC / KABC in a mode, the link as selecting that mode leaves it.
inline void SetStation(uint8_t mode) {
  dorv::Settings().StationCall = "K1ABC";
  dorv::Settings().ArqCode = "KABC";
  dorv::Settings().TonoMode = mode;
  dorv::SetReceiveState(mode != dorv::kAmtor);
  if (mode != dorv::kAmtor) dorv::link().TxEnabled = false;
}

// Whatever is still queued goes out, under the line's CTS.
inline void DrainTypeAhead() {
  dorv::link().TxEnabled = true;
  dorv::CommitTypeAhead();
  for (int i = 0; i < 100'000; ++i) {
    const dorv::TypeAheadState& t = dorv::type_ahead();
    if (t.TaSendIndex == t.TaWriteIndex) return;
    dorv::PumpTransmit();
    pc::rt::Delay(1);
  }
}

// The line's bytes with control bytes by name and without the pauses.
inline std::string OnLine(harness::Pc& pc) {
  const std::string trace = linktest::Trace(pc.line().sent());
  std::string out;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    // A pause is written " [n] "; the bytes themselves never hold " [".
    if (trace.compare(i, 2, " [") == 0) {
      const std::size_t close = trace.find("] ", i);
      if (close != std::string::npos) {
        i = close + 1;
        continue;
      }
    }
    out += trace[i];
  }
  return out;
}

// Screen row row1 (1-based) as its 80 code page 437 bytes.
inline std::string RowBytes(const harness::Pc& pc, int row1) {
  return pc.ScreenBytes().substr(static_cast<std::size_t>(row1 - 1) * 80, 80);
}

inline bool ErrorBeeped(harness::Pc& pc) {
  const auto& tones = pc.tones();
  for (std::size_t i = 0; i + 1 < tones.size(); ++i) {
    if (tones[i].hz == kErrorBeepHigh_hz && tones[i + 1].hz == kErrorBeepLow_hz) return true;
  }
  return false;
}

}  // namespace cannedtest
