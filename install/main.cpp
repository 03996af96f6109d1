// INSTALL's program file: the installer run on the host's virtual PC.
#include "install/installer.h"
#include "pc/host/run/run.h"
#include "pc/host/serial/line_kinds.h"

namespace {

constexpr const char* kHelp =
    "usage: INSTALL.EXE [--help | --version]\n"
    "\n"
    "INSTALL copies the package (DORV777.EXE, CONFIGDO.EXE and the two documents) from\n"
    "the directory it is started in onto a hard drive directory or a floppy drive; the\n"
    "drives are host directories (DORV_DRIVE_A..DORV_DRIVE_Z).\n";

}  // namespace

int main(int argc, char** argv) {
  // The stand-in's port is there, without the stand-in: this program never talks on it.
  pc::host::RegisterUnpluggedLineKind("sim");
  pc::host::ProgramTraits traits;
  traits.full_screen = false;
  traits.argc = argc;
  traits.argv = argv;
  traits.command_line = {kHelp, "INSTALL (DORV-777) " DORV_VERSION, true};
  return pc::host::RunHostProgram(&install::InstallMain, traits);
}
