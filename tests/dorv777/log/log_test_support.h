// Test support for the log layer: the program's command table on a loop of its own (a
// main loop without the type-ahead buffer and the menus), the status row's fields,
// received text put into the ring as the interrupt handler would, and a PC whose LPT1
// is the host's printer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dorv777/dispatch.h"
#include "dorv777/link/serial_port.h"
#include "dorv777/log/printer.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/directories.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/waiting.h"
#include "dorv777/status/status_line.h"
#include "pc/host/run/printer_sink.h"
#include "tests/dorv777/core_test_support.h"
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

// A PC with the host's printer on LPT1, opened on target, printing with CR LF line ends
// and no paging.
struct HostPrinterPc {
  explicit HostPrinterPc(const std::string& target) : pc(WithSink(sink, target)) {
    dorv::Cfg().PrinterPort = 1;
    dorv::Cfg().PrinterEndOfLine = dorv::kEolCrLf;
    dorv::Cfg().PrinterPageLength = 0;
  }
  static harness::Options WithSink(pc::host::HostPrinterSink& sink, const std::string& target) {
    std::string why;
    EXPECT_TRUE(sink.Open(target, why)) << target << ": " << why;
    harness::Options options;
    options.lpt_sink[0] = &sink;
    return options;
  }
  pc::host::HostPrinterSink sink;  // outlives the PC
  coretest::ConfigBlockGuard guard;
  harness::Pc pc;
};

}  // namespace logtest
