// Program bytes made safe for the user's terminal when they are written to it outside
// the full screen (standard output of a program that does not draw): the way DOS shows
// them on its console. BEL, BS, TAB, LF and CR keep their meaning; every other byte,
// control codes and ESC included, is shown as its code page 437 glyph, so no program
// data ever reaches the terminal as a control sequence.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc::host {

std::string TerminalText(std::string_view bytes, bool utf8);

// One code page 437 glyph as the terminal's characters (UTF-8, or the ASCII stand-in).
void AppendGlyph(std::string& out, uint8_t code, bool utf8);

}  // namespace pc::host
