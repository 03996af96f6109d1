// The marked letter of a "(Y/N)" answer, shared by the Yes/No question and the exit
// confirmation: the marked letter blinks in the message colour on the menu bar's
// background (on the menu foreground where the two backgrounds are the same, as on a
// monochrome display), the other letter and the "/" stay in the prompt's colours.
#pragma once

#include <cstdint>

namespace dorv {

inline constexpr char kAnswerYes = 'Y';
inline constexpr char kAnswerNo = 'N';

// y_column and row are window-relative; the N stands two columns right of the Y. The
// prompt's colours are the current ones and stay in force.
void MarkAnswer(char answer, uint8_t y_column, uint8_t row);

}  // namespace dorv
