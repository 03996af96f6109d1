// COMPROBE's program file: the serial port probe run on the host's virtual PC.
#include "comprobe/comprobe.h"
#include "pc/host/run.h"

int main() {
  return pc::host::RunHostProgram(&comprobe::ComprobeMain, {.full_screen = false});
}
