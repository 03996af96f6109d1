// COMPROBE's program file: the serial port probe run on the host's virtual PC.
#include "comprobe/comprobe.h"
#include "pc/host/run/run.h"
#include "pc/host/serial/line_kinds.h"

namespace {

constexpr const char* kHelp =
    "usage: COMPROBE.EXE [--help | --version]\n"
    "\n"
    "COMPROBE finds which of COM1-COM4 hold a UART and which interrupt line each one\n"
    "uses, and names the host device behind each (DORV_COM1..DORV_COM4).\n";

}  // namespace

int main(int argc, char** argv) {
  // The stand-in's port is there, without the stand-in: this program never talks on it.
  pc::host::RegisterUnpluggedLineKind("sim");
  pc::host::ProgramTraits traits;
  traits.full_screen = false;
  traits.argc = argc;
  traits.argv = argv;
  traits.command_line = {kHelp, "COMPROBE (DORV-777) " DORV_VERSION, true};
  return pc::host::RunHostProgram(&comprobe::ComprobeMain, traits);
}
