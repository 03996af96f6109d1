// DORV777 on the scripted PC with the unit stand-in on COM1: the unit behind a tap that
// records every byte the PC hands it, with the time and whether the unit's CTS was on
// just before; a set-up file made from StationSettings; the start-up up to the main
// loop; and readings of the receive window and the ring.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dorv777/link/serial_port.h"
#include "dorv777/program.h"
#include "dorv777/station/settings.h"
#include "tests/harness/harness.h"
#include "tono/sim_unit.h"
#include "tono/unit/unit.h"

namespace simtest {

inline constexpr uint64_t kSecond_us = 1'000'000;

// The far end as the PC sees it, recording what reaches the unit.
class LineTap : public pc::SerialLine {
 public:
  struct Handed {
    uint64_t at_us = 0;
    uint8_t byte = 0;
    bool cts = false;  // the unit's CTS as it stood when the byte came
  };

  explicit LineTap(pc::SerialLine& unit) : unit_(unit) {}

  const std::vector<Handed>& handed() const { return handed_; }
  std::string HandedBytes(std::size_t from = 0) const {
    std::string bytes;
    for (std::size_t i = from; i < handed_.size(); ++i) bytes += static_cast<char>(handed_[i].byte);
    return bytes;
  }

  void Configure(const pc::LineSettings& settings) override { unit_.Configure(settings); }
  void SetControl(bool dtr, bool rts) override { unit_.SetControl(dtr, rts); }
  pc::ModemLines Modem() const override { return unit_.Modem(); }
  bool Receive(uint64_t now_us, pc::RxByte& out) override { return unit_.Receive(now_us, out); }
  void Transmit(uint64_t now_us, uint8_t byte) override {
    unit_.Advance(now_us);
    handed_.push_back({now_us, byte, unit_.Modem().cts});
    unit_.Transmit(now_us, byte);
  }
  void Advance(uint64_t now_us) override { unit_.Advance(now_us); }
  uint64_t NextEventUs() const override { return unit_.NextEventUs(); }

 private:
  pc::SerialLine& unit_;
  std::vector<Handed> handed_;
};

inline harness::Options WithLine(pc::SerialLine* com1) {
  harness::Options options;
  options.com_line[0] = com1;
  return options;
}

// The unit stand-in, its tap and the PC, in the order they must outlive each other.
struct SimPc {
  explicit SimPc(tono::SimOptions options)
      : line(tono::MakeSimUnit(options)),
        unit(dynamic_cast<tono::Unit&>(*line)),
        tap(*line),
        pc(WithLine(&tap)) {}

  std::unique_ptr<pc::SerialLine> line;
  tono::Unit& unit;
  LineTap tap;
  harness::Pc pc;
};

// DORV777.CFG as SaveSetup writes it: the record byte for byte.
inline std::string SetupFile(const dorv::StationSettings& s) {
  std::string bytes(dorv::kSetupRecordSize, '\0');
  std::memcpy(bytes.data(), &s, bytes.size());
  return bytes;
}

// A station with its call and ARQ code set, so the initialisation ends without a warning.
inline dorv::StationSettings Station(uint8_t mode) {
  dorv::StationSettings s;
  s.StationCall = "DL1ABC";
  s.ArqCode = "DABC";
  s.TonoMode = mode;
  return s;
}

// Rows 2-15 of the screen (the receive window), columns 2-79 as code page 437 bytes,
// trailing blanks dropped.
inline std::vector<std::string> ReceiveWindowRows(const harness::Pc& pc) {
  const std::string screen = pc.ScreenBytes();
  std::vector<std::string> rows;
  for (std::size_t row0 = 1; row0 <= 14; ++row0) {
    std::string text = screen.substr(row0 * 80 + 1, 78);
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  return rows;
}

// The screen row (1-based) of the receive window whose text begins with text, or 0.
inline int ReceiveWindowRowWith(const harness::Pc& pc, std::string_view text) {
  const std::vector<std::string> rows = ReceiveWindowRows(pc);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].starts_with(text)) return static_cast<int>(i) + 2;
  }
  return 0;
}

// All the unit has sent that the ring kept, line feeds dropped (so the receive rules'
// line breaks do not split texts), own-text marks cleared.
inline std::string RingText() {
  const dorv::SerialPortState& port = dorv::serial_port();
  std::string text;
  for (uint16_t i = 0; i < port.RxHead; ++i) {
    const char c = static_cast<char>(dorv::RxRing[i] & 0x7F);
    if (c != '\n') text += c;
  }
  return text;
}

}  // namespace simtest
