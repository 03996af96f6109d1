// INSTALL's program file: the installer run on the host's virtual PC.
#include "install/installer.h"
#include "pc/host/run.h"

int main() {
  return pc::host::RunHostProgram(&install::InstallMain, {.full_screen = false});
}
