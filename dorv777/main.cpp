// DORV777's program file: the program run on the host's virtual PC.
#include "dorv777/program.h"
#include "pc/host/run.h"

int main() {
  return pc::host::RunHostProgram(&dorv::DorvMain);
}
