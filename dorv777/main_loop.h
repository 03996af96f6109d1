// The main loop: one KeyCode per pass, from the keyboard or the mouse, to the menu bar,
// help, the type-ahead buffer and the command dispatcher, until QuitRequested is set.
#pragma once

namespace dorv {

void RunMainLoop();

}  // namespace dorv
