// The one exit procedure of DORV777. It runs at every end of the program (normal end,
// Halt with 2 or 255, a run-time error) and puts the PC back: back to the start
// directory, the TONO port closed, the video mode and cursor restored, the open files
// closed; then it writes the last line on standard output, chosen by the exit code, and
// puts back the exit procedure that was in force before it, so the run-time's own line
// (of a run-time error) follows.
#pragma once

#include <string>

#include "pc/rt/exit.h"

namespace dorv {

// Exit codes of DORV777 besides 0 and the run-time's error numbers.
inline constexpr int ExitDeclined = 2;
inline constexpr int ExitAborted = 255;

struct ExitHandlerState {
  pc::rt::ExitProcedure PreviousExitProc = nullptr;
};
ExitHandlerState& exit_handler_state();
void ResetExitHandler();

// Keeps the exit procedure now in force and puts ExitHandler in its place.
void InstallExitHandler();
void ExitHandler();
// The last line for an exit code, with the line ends around it.
std::string LastLine(int exit_code);

}  // namespace dorv
