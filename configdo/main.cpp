// CONFIGDO's program file: the program run on the host's virtual PC.
#include "configdo/program.h"
#include "pc/host/run/run.h"

int main() {
  return pc::host::RunHostProgram(&configdo::ConfigdoMain);
}
