// DORV777's program file: the program run on the host's virtual PC, with the unit
// stand-in as the "sim" serial line.
#include "dorv777/program.h"
#include "pc/host/run/run.h"
#include "pc/host/serial/line_kinds.h"
#include "tono/sim_unit.h"

int main() {
  pc::host::RegisterLineKind("sim", [](const pc::host::SimSettings& sim) {
    tono::SimOptions options{sim.seed, sim.quiet, std::nullopt};
    if (sim.first_call_s) options.first_call_us = uint64_t{*sim.first_call_s} * 1'000'000u;
    return tono::MakeSimUnit(options);
  });
  return pc::host::RunHostProgram(&dorv::DorvMain);
}
