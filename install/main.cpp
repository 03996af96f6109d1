// INSTALL's program file: the installer run on the host's virtual PC.
#include "install/installer.h"
#include "pc/host/run/run.h"
#include "pc/host/serial/line_kinds.h"

int main() {
  // The stand-in's port is there, without the stand-in: this program never talks on it.
  pc::host::RegisterUnpluggedLineKind("sim");
  return pc::host::RunHostProgram(&install::InstallMain, {.full_screen = false});
}
