// DORV777's program file: the program run on the host's virtual PC, with the unit
// stand-in as the "sim" serial line.
#include <memory>
#include <string>

#include "config_block/config_block.h"
#include "dorv777/control/tono_init.h"
#include "dorv777/exit_handler.h"
#include "dorv777/program.h"
#include "dorv777/station/config_block_data.h"
#include "pc/host/run/run.h"
#include "pc/host/serial/line_kinds.h"
#include "tono/sim_unit.h"

static_assert(config::kProgramVersion == DORV_VERSION, "the build's version is the block's");

namespace {

// Ends the program before it starts, with the exit code and line of a port that is not
// there.
int EndAborted(std::string& last_line) {
  last_line = dorv::LastLine(dorv::ExitAborted);
  return dorv::ExitAborted;
}

// The TONO port named by a device that cannot be opened ends the program at once.
int EndIfTonoPortRefused(int com_number, std::string& last_line) {
  if (com_number != dorv::ConfigBlock.Settings.TonoPort) return 0;
  return EndAborted(last_line);
}

// Two DORV777 in one station directory would share its log and settings files: the
// second is refused.
constexpr const char* kStationLock = "DORV777.LCK";

constexpr const char* kHelp =
    "usage: DORV777.EXE [--help | --version]\n"
    "\n"
    "DORV777, the operator's console for a TONO Theta-777 terminal unit, full-screen in\n"
    "an 80 x 25 terminal. Its files (DORV777.CFG, DORV777.BFR, USERDATA with the log and\n"
    "saved text) are kept in the directory it is started in; the dorv777 command starts\n"
    "it in the station directory. Alt-Q then Y ends it.\n"
    "\n"
    "The environment: DORV_COM1..DORV_COM4 (sim, none, a serial device such as\n"
    "/dev/ttyUSB0, or a network port: rfc2217://HOST:PORT as ser2net serves it, or\n"
    "tcp://HOST:PORT), DORV_LPT1, DORV_LPT2, DORV_DRIVE_A..Z, DORV_DISPLAY, DORV_MOUSE,\n"
    "DORV_SIM_SEED, DORV_SIM_QUIET, COMSPEC; the README and dorv777(1) describe them.\n"
    "\n"
    "The mouse drives the menus, so the terminal's own selection needs Shift: hold\n"
    "Shift while dragging to select text to copy. DORV_MOUSE=off turns the mouse off.\n";

// The built-in stand-ins made for the run. Nobody can reach their power switches, so
// they are switched off and on when the operator answers the re-power prompt.
pc::SerialLine* g_sim_units[4] = {};

void RepowerSimUnits() {
  for (pc::SerialLine* unit : g_sim_units) {
    if (unit != nullptr) tono::PowerCycle(*unit);
  }
}

std::unique_ptr<pc::SerialLine> MakeSimLine(const pc::host::SimSettings& sim) {
  tono::SimOptions options{sim.seed, sim.quiet, std::nullopt};
  if (sim.first_call_s) options.first_call_us = uint64_t{*sim.first_call_s} * 1'000'000u;
  std::unique_ptr<pc::SerialLine> unit = tono::MakeSimUnit(options);
  for (pc::SerialLine*& slot : g_sim_units) {
    if (slot != nullptr) continue;
    slot = unit.get();
    break;
  }
  return unit;
}

}  // namespace

int main(int argc, char** argv) {
  pc::host::RegisterLineKind("sim", &MakeSimLine);
  dorv::InstallRepowerHook(&RepowerSimUnits);
  pc::host::ProgramTraits traits;
  traits.on_port_refused = &EndIfTonoPortRefused;
  traits.directory_lock = kStationLock;
  traits.on_directory_busy = &EndAborted;
  traits.argc = argc;
  traits.argv = argv;
  traits.command_line = {kHelp, "DORV777 (DORV-777) " DORV_VERSION, true};
  return pc::host::RunHostProgram(&dorv::DorvMain, traits);
}
