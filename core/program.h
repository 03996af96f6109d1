// DORV777's main program: start-up in its fixed order, the main loop that turns keys
// and mouse events into work, and the normal end with exit code 0. Also the program-wide
// flags that other modules set: QuitRequested (the exit confirmation), LogPrinting (log
// printing holds the print pump) and LogViewerActive (the log viewer holds the receive
// pump and the clock).
//
// DorvMain resets the state of every module first, so it can be run again and again on
// a freshly booted virtual PC.
#pragma once

namespace dorv {

struct ProgramState {
  bool QuitRequested = false;
  bool LogPrinting = false;
  bool LogViewerActive = false;
};
ProgramState& program_state();
void ResetProgram();

inline bool& QuitRequested() { return program_state().QuitRequested; }
inline bool& LogPrinting() { return program_state().LogPrinting; }
inline bool& LogViewerActive() { return program_state().LogViewerActive; }

int DorvMain();

}  // namespace dorv
