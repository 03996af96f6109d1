// CONFIGDO's program file: the program run on the host's virtual PC.
#include "configdo/program.h"
#include "pc/host/run/run.h"

namespace {

constexpr const char* kHelp =
    "usage: CONFIGDO.EXE [--help | --version]\n"
    "\n"
    "CONFIGDO edits the settings kept inside the DORV777.EXE of the directory it is\n"
    "started in: the seven screen colours, the TONO port, the printer port, the\n"
    "printer's line end and page length. The configdo command starts it in the\n"
    "station directory. Esc ends it.\n";

}  // namespace

int main(int argc, char** argv) {
  pc::host::ProgramTraits traits;
  traits.argc = argc;
  traits.argv = argv;
  // DORV_VERSION is joined to the text before it at compile time, so it has to be a string
  // literal.
  traits.command_line = {kHelp, "CONFIGDO (DORV-777) " DORV_VERSION, true};
  // ConfigdoMain is handed over as a function for the host to run; the host's result becomes the
  // process exit code.
  return pc::host::RunHostProgram(&configdo::ConfigdoMain, traits);
}
