// Command dispatch: every KeyCode that the main loop reads (after the menu bar, help and
// the type-ahead buffer have seen it) goes to DispatchCommand, which runs the operation
// that owns it under its mode condition, or gives the error beep when the current mode
// does not allow it. A code without an entry does nothing and does not beep.
//
// DispatchMenuChoice performs the item chosen in the menus (MenuItem of MenuIndex); it
// may replace the code by a short-cut key's code, which DispatchCommand then acts on in
// the same pass of the main loop.
#pragma once

#include <cstdint>

#include "screen/key_codes.h"

namespace dorv {

void DispatchCommand(uint8_t& code);
void DispatchMenuChoice(uint8_t& code);

}  // namespace dorv
