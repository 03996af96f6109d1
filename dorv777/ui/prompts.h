// The prompts on the bottom frame row, row 25: the one-line editor that every entry
// field uses, and the Yes/No question.
//
// EditLine edits a copy of the text at the cursor (appending and erasing at the end
// only, letters upper-cased) and stores it only when the user ends with Enter. AskYesNo
// returns 'Y', 'N' or 27 (Esc). Both keep the background pumps running while they wait
// for a key or a mouse event, and both take Ctrl-K or Alt-K as the kill of the
// transmitter.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pc/rt/pstring.h"

namespace dorv {

inline constexpr char kAnswerEsc = 27;

// The editor proper, on a text of the largest room.
void EditLine(pc::rt::PString<255>& text, uint8_t max_length, bool& chosen);
// The same for a field of smaller room: never lets the text grow past its room.
template <std::size_t N>
void EditLine(pc::rt::PString<N>& text, uint8_t max_length, bool& chosen) {
  if constexpr (N == 255) {
    EditLine(static_cast<pc::rt::PString<255>&>(text), max_length, chosen);
  } else {
    pc::rt::PString<255> work(text.view());
    EditLine(work, static_cast<uint8_t>(std::min<std::size_t>(max_length, N)), chosen);
    if (chosen) text = work.view();
  }
}

char AskYesNo(bool default_yes, bool allow_f2, std::string_view question);

}  // namespace dorv
