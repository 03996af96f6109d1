// One round of the background pumps for the loops of this layer that watch the keyboard
// themselves (the buffer editor, the reply wait, the disk-file send): the received text,
// the transmitter, the printer echo (unless the log is being printed) and the clock keep
// going while they wait.
#pragma once

namespace dorv {

void PumpOnePass();

}  // namespace dorv
