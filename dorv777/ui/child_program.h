// Leaving DORV777 for a while: the command shell (Alt-D) and the external editor
// (Alt-E), each run as a child program over a blanked screen. The screen is saved before
// and put back exactly after; a start that fails is reported on the blank screen for 3 s
// ("  ERROR: File Not Found" and the like) and changes nothing else. The receive
// interrupt stays installed meanwhile, so what the unit sends collects in the ring.
//
// The shell is the program COMSPEC names. The editor is EDITOR.EXE, EDITOR.COM or
// EDITOR.BAT beside the program (in StartDir), looked for once at start-up by
// FindEditor; without one, Alt-E does nothing and the mIsc menu offers no editor item.
#pragma once

#include <cstdint>

#include "dorv777/station/directories.h"

namespace dorv {

// Whether one was found is EditorFound in dorv777/station/program_flags.h, which the
// mIsc menu reads too.
struct EditorState {
  pc::rt::PString<kFileNameLength> EditorName;  // as the directory search reports it
};
EditorState& editor_state();
void ResetEditor();

void FindEditor();
void DosShell();
void RunEditor();

}  // namespace dorv
