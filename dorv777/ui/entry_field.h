// One entry field on row 25 (the second row of the window 1,24 - 80,25): the prompt
// written at its column in the menu foreground on the pull-down background, the text
// edited at the edit column with EditLine, then the frame's bottom edge drawn again over
// it. accepted is EditLine's flag: false when the user escaped, the text then unchanged.
// The fields' checks and their asking again are their own (entry_fields.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dorv777/station/config_block_data.h"
#include "dorv777/station/message_line.h"
#include "dorv777/ui/prompts.h"
#include "pc/rt/console.h"
#include "pc/rt/pstring.h"
#include "screen/screen.h"

namespace dorv {

struct FieldPlace {
  std::string_view prompt;
  uint8_t prompt_column;
  uint8_t edit_column;
  uint8_t max_length;
};

template <std::size_t N>
void AskInField(const FieldPlace& field, pc::rt::PString<N>& text, bool& accepted) {
  PushBottomWindow();
  screen::PushColour(Cfg().MenuForeground, Cfg().SubMenuBackground);
  pc::rt::GotoXY(field.prompt_column, kRowInWindow);
  pc::rt::Write(field.prompt);
  pc::rt::GotoXY(field.edit_column, kRowInWindow);
  EditLine(text, field.max_length, accepted);
  RedrawBottomEdge();
  screen::PopColour();
  screen::PopWindow();
}

}  // namespace dorv
