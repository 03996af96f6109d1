// The help box: the function keys of the current mode (TonoMode) listed below the status
// row, and a command chooser at the same time. A key the page lists closes the box and
// is left in the caller's code for DispatchCommand, as if typed in the main loop; Esc
// closes it with code 0. Any other key beeps, except the four arrows (and mouse
// movement), which are ignored. The background pumps keep running while the box waits.
#pragma once

#include <cstdint>

namespace dorv {

void ShowHelp(uint8_t& code);

}  // namespace dorv
