// COMPROBE: finds the UARTs at the four standard serial port addresses and, for each,
// the IRQ line from 2 to 7 that its interrupt reaches, and names the host device behind
// each port found. Writes its lines to standard output; leaves the 8259's mask and the
// vectors as it found them.
#pragma once

namespace comprobe {

// The program's main: always exit code 0.
int ComprobeMain();

}  // namespace comprobe
