// The environment's configuration of the virtual PC on the host:
//
//   DORV_COM1..DORV_COM4   "sim" (the unit stand-in, a line kind the program registers),
//                          "none", a host serial device or pty path, or a network port
//                          rfc2217://HOST:PORT or tcp://HOST:PORT; COM1 is "sim"
//                          in a program that registered it, else "none"; the others
//                          "none"
//   DORV_COM1_IRQ..4_IRQ   the IRQ line 2-7 the port's UART reaches; COM1 and COM3 4,
//                          COM2 and COM4 3
//   DORV_LPT1, DORV_LPT2   a host file or printer device, printed bytes appended, or
//                          "|command" (printer_sink.h); none
//   DORV_DRIVE_A..Z        a host directory as that DOS drive; C: is the directory the
//                          program was started in
//   DORV_DISPLAY           vga, ega, cga, mda; vga, or mda on a terminal without colours
//   DORV_MOUSE             on, off; on
//   COMSPEC                the command shell; the host's $SHELL, else /bin/sh
//   (TZ)                   not read: the virtual PC's TZ is the host's offset now, in
//                          whole hours, as "UTC-1" (the PC's clock is local time)
//   DORV_SIM_SEED          the stand-in's seed, a number; taken from the time
//   DORV_SIM_QUIET         1: the stand-in has no band of other stations
//   DORV_SIM_FIRST_CALL_S  seconds from the start until the band's first call; the
//                          stand-in's own choice (40-120 s)
//   DORV_SOUND, DORV_BELL  how the speaker reaches the user (sound_setting.h)
//
// ReadHostSettings only reads and checks the values (a value it does not know is
// reported and the default taken; for the sound, which the user asked for by name, it
// is an error that ends the program before anything is done). OpenHostDevices then opens what they
// name; a device, file or directory the host refuses is one line on standard error naming it and
// why (for a serial device, also what to do: port_advice.h), and counts as not there.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/board/config.h"
#include "pc/host/run/printer_sink.h"
#include "pc/host/serial/network_line.h"
#include "pc/host/serial/serial_tty.h"
#include "pc/host/sound/sound_setting.h"

namespace pc::host {

struct HostSettings {
  std::array<std::string, 4> com{"sim", "none", "none", "none"};
  std::array<int, 4> com_irq = kComIrq;
  std::array<std::string, 2> lpt{};  // empty: no printer
  std::array<std::string, 26> drives{};
  Adapter adapter = Adapter::kVga;
  bool mouse = true;
  std::string comspec;
  uint32_t sim_seed = 1;
  bool sim_quiet = false;
  std::optional<uint32_t> sim_first_call_s;
  // The host's offset as the virtual PC's TZ ("UTC-1": local time is an hour ahead).
  std::string tz;
  SoundSetting sound;
  // One line each for standard error, without the program's name.
  std::vector<std::string> warnings;
  // As warnings, but the program ends at once.
  std::vector<std::string> errors;
};

struct HostFacts {
  std::string start_directory;
  bool terminal_has_colours = true;
  uint32_t time_seed = 1;
  long utc_offset_s = 0;  // the host's local time minus UTC now (tm_gmtoff)
};

using GetEnv = std::function<const char*(const char* name)>;
HostSettings ReadHostSettings(const GetEnv& get_env, const HostFacts& facts);

// The host ends of the virtual PC's ports, owned for the program's run.
struct HostDevices {
  std::array<std::unique_ptr<SerialLine>, 4> lines;
  std::array<SerialTty*, 4> ttys{};       // the lines that are host ttys
  std::array<NetworkLine*, 4> remotes{};  // the lines that are network ports
  std::array<bool, 4> com_refused{};      // a device was named and could not be opened
  std::array<std::unique_ptr<HostPrinterSink>, 2> printers;
};

// Opens the devices, files and directories the settings name and fills config's
// ports, drives, adapter, mouse and environment. Refusals go to err as
// "<program>: <what>: <why>".
void OpenHostDevices(const HostSettings& settings, std::string_view program, FILE* err,
                     HostDevices& devices, PcConfig& config);

}  // namespace pc::host
