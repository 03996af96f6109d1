// Ctrl-T: EnterTonoCommand asks for up to 5 characters on the bottom frame row and
// sends them behind an ESC; the program's own model of the unit does not follow it.
#pragma once

namespace dorv {

void EnterTonoCommand();

}  // namespace dorv
