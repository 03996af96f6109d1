// The program-wide flags that modules of different layers set and the pumps read:
// QuitRequested (set by the exit confirmation, ends the main loop), LogPrinting (log
// printing holds the print pump), LogViewerActive (the log viewer holds the receive
// pump and the clock) and BrowseActive (browse mode freezes the receive window and the
// clock). Also the switches that the menus show, kept here so that they can reach them:
// BlockMarked (both ends of a block marked in browse mode) and EditorFound (the
// external editor was found at start-up). The modules that own them set them; until
// they come both stay false.
#pragma once

namespace dorv {

struct ProgramState {
  bool QuitRequested = false;
  bool LogPrinting = false;
  bool LogViewerActive = false;
  bool BrowseActive = false;
  bool BlockMarked = false;
  bool EditorFound = false;
};
ProgramState& program_state();
void ResetProgram();

inline bool& QuitRequested() {
  return program_state().QuitRequested;
}
inline bool& LogPrinting() {
  return program_state().LogPrinting;
}
inline bool& LogViewerActive() {
  return program_state().LogViewerActive;
}
inline bool& BrowseActive() {
  return program_state().BrowseActive;
}

}  // namespace dorv
