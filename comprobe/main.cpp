// COMPROBE's program file: the serial port probe run on the host's virtual PC.
#include "comprobe/comprobe.h"
#include "pc/host/run/run.h"
#include "pc/host/serial/line_kinds.h"

int main() {
  // The stand-in's port is there, without the stand-in: this program never talks on it.
  pc::host::RegisterUnpluggedLineKind("sim");
  return pc::host::RunHostProgram(&comprobe::ComprobeMain, {.full_screen = false});
}
