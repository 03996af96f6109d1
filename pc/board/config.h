// The configuration of the virtual PC: what is plugged into its ports (serial lines,
// printers), its display adapter and mouse, the host directories of its drives, its
// environment, and the console host that takes standard output and the terminal while
// a child program runs. The host (or a test) fills one in; booting installs it, and
// the BIOS, DOS and run-time read it through config().
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "pc/hw/printer.h"
#include "pc/hw/serial_line.h"
#include "pc/hw/video.h"

namespace pc {

// Standard output and error of the virtual PC, and the terminal while a child program
// runs. The host gives the real terminal; tests capture.
class ConsoleHost {
 public:
  virtual ~ConsoleHost() = default;
  // Bytes a program writes to DOS handle 1 (standard output) or 2.
  virtual void WriteStdout(std::string_view bytes) = 0;
  virtual void WriteStderr(std::string_view bytes) { WriteStdout(bytes); }
  // A line of standard input (DOS handle 0), without its line end; false at end of input.
  virtual bool ReadStdinLine(std::string& line) {
    (void)line;
    return false;
  }
  // Hands the terminal to a child program and takes it back.
  virtual void SuspendForChild() {}
  virtual void ResumeAfterChild() {}
};

// The I/O base addresses of COM1-COM4 and their IRQ lines.
inline constexpr std::array<uint16_t, 4> kComBase = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
inline constexpr std::array<int, 4> kComIrq = {4, 3, 4, 3};

struct PcConfig {
  Adapter adapter = Adapter::kVga;
  // The line on each serial port; nullptr means the port is not there.
  std::array<SerialLine*, 4> com{};
  // The IRQ line (0-15) each port's UART is wired to; a card's jumper can move it.
  std::array<int, 4> com_irq = kComIrq;
  // What the host has behind each port, in the user's words ("/dev/ttyUSB0").
  std::array<std::string, 4> com_name{};
  // The printer on each parallel port; nullptr means no printer attached.
  std::array<PrinterSink*, 2> lpt{};
  bool mouse = true;
  // Host directory of each DOS drive A-Z; empty means not mounted. C: is the default.
  std::array<std::string, 26> drives{};
  // The environment of the virtual PC (COMSPEC).
  std::map<std::string, std::string> environment;
  ConsoleHost* console = nullptr;
};

// The configuration the machine was booted with.
const PcConfig& config();
// Installs config as the machine's; booting does this first.
void SetConfig(const PcConfig& config);

}  // namespace pc
