// Test support for the log layer: the program's command table on a loop of its own (a
// main loop without the type-ahead buffer and the menus), the status row's fields, and
// received text put into the ring as the interrupt handler would.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dorv777/dispatch.h"
#include "dorv777/link/serial_port.h"
#include "dorv777/station/directories.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/waiting.h"
#include "dorv777/status/status_line.h"
#include "tests/dorv777/program_under_test.h"

namespace logtest {

inline void CommandLoop() {
  dorv::FindStartAndDataDirs();
  dorv::InitStatusRow();
  for (;;) {
    dorv::PumpUntilInput();
    uint8_t code = dorv::ReadInputCode(false);
    dorv::DispatchCommand(code);
  }
}

inline void StartCommandLoop(harness::Pc& pc) {
  dorv777_test::StartBody(pc, CommandLoop);
}

// The status line's log and printer fields (window columns 22 and 28 of the status
// row, screen row 16), as raw characters.
inline std::string StatusRowAt(const harness::Pc& pc, std::size_t screen_column) {
  return pc.ScreenBytes().substr(15 * 80 + screen_column - 1, 3);
}
inline std::string LogField(const harness::Pc& pc) {
  return StatusRowAt(pc, 23);
}
inline std::string PrinterField(const harness::Pc& pc) {
  return StatusRowAt(pc, 29);
}

// Text arrives in RxRing as the receive interrupt stores it.
inline void Receive(std::string_view text) {
  dorv::SerialPortState& port = dorv::serial_port();
  for (char c : text) {
    dorv::RxRing[port.RxHead] = static_cast<uint8_t>(c);
    port.RxHead = static_cast<uint16_t>((port.RxHead + 1) % dorv::kRxRingSize);
  }
}

}  // namespace logtest
