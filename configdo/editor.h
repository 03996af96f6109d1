// The key loop of CONFIGDO's editor: the current item and the pointer, stepping values,
// the two colour presets, saving with its feedback, and Esc, which ends the loop without
// saving. Any other key gets the error beep.
#pragma once

#include <cstdint>

namespace configdo {

struct EditorState {
  uint8_t CurrentItem = 1;
  bool QuitRequested = false;
};
EditorState& editor();
void ResetEditor();

// Draws items 1-11, selects item 1 and runs the key loop until Esc.
void RunEditor();

// One key code as the loop handles it.
void HandleKey(uint8_t code);

}  // namespace configdo
