// The bottom frame row, row 25: the centred message line and the repaint of the frame's
// bottom edge. The row is the second row of the window 1,24 - 80,25, which the prompts
// on the same row use too.
//
// ShowMessage saves row 25 on the row stack and HideMessage puts it back, so the two
// must pair. DrawMessage writes a message without saving what it covers, for a message
// that stays while the main loop runs (the host's notices) and is taken away with
// RedrawBottomEdge: the row stack's few places are the prompts' meanwhile.
#pragma once

#include <cstdint>
#include <string_view>

namespace dorv {

inline constexpr uint8_t kMessageRow = 25;
inline constexpr uint8_t kBottomWindowTop = 24;
inline constexpr uint8_t kRowInWindow = 2;  // screen row 25

// Opens the window 1,24 - 80,25 on the window stack.
void PushBottomWindow();

void ShowMessage(std::string_view text);
void DrawMessage(std::string_view text);
void HideMessage();

// Row 25, columns 2..79, back to the double bar of the screen frame.
void RedrawBottomEdge();

}  // namespace dorv
