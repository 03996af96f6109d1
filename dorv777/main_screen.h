// The main screen: the double-line frame around the whole screen with the title, the
// status row, and the type-ahead window left current for the main loop.
#pragma once

namespace dorv {

void DrawMainScreen();

}  // namespace dorv
