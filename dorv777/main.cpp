// DORV777's program file: the program run on the host's virtual PC, with the unit
// stand-in as the "sim" serial line.
#include "dorv777/exit_handler.h"
#include "dorv777/program.h"
#include "dorv777/station/config_block_data.h"
#include "pc/host/run/run.h"
#include "pc/host/serial/line_kinds.h"
#include "tono/sim_unit.h"

namespace {

// The TONO port named by a device that cannot be opened ends the program at once, with
// the exit code and line of a port that is not there.
int EndIfTonoPortRefused(int com_number, std::string& last_line) {
  if (com_number != dorv::ConfigBlock.Settings.TonoPort) return 0;
  last_line = dorv::LastLine(dorv::ExitAborted);
  return dorv::ExitAborted;
}

}  // namespace

int main() {
  pc::host::RegisterLineKind("sim", [](const pc::host::SimSettings& sim) {
    tono::SimOptions options{sim.seed, sim.quiet, std::nullopt};
    if (sim.first_call_s) options.first_call_us = uint64_t{*sim.first_call_s} * 1'000'000u;
    return tono::MakeSimUnit(options);
  });
  pc::host::ProgramTraits traits;
  traits.on_port_refused = &EndIfTonoPortRefused;
  return pc::host::RunHostProgram(&dorv::DorvMain, traits);
}
