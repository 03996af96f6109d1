// The virtual PC a fuzz entry runs DORV777's code on: booted afresh on virtual time for
// every input, with the entry's own line on COM1 (or no port at all) and drive C: in a
// host directory of its own, made once per process and removed at its end. DORV777's
// modules start from their initial state and the screen is initialised, as at the start
// of the program.
#pragma once

#include <string>

#include "pc/hw/serial_line.h"

namespace fuzz {

void BootFuzzPc(pc::SerialLine* com1, bool mouse = false);

// The host path of a file in the root of drive C:.
std::string DriveCFile(const std::string& name);

}  // namespace fuzz
