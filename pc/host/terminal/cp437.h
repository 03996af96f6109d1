// Code page 437, the PC's character set, as the terminal shows it: every one of the 256
// character codes has its Unicode glyph (box drawing, blocks, arrows, the Greek letters
// and the symbols of codes 1-31 as the PC's character generator draws them), and for
// terminals that cannot show Unicode a narrow form: a key of the terminal's alternate
// character set (line drawing) or a plain ASCII stand-in.
//
// The reverse mapping turns a typed Unicode character into its code page 437 code, so
// that a key such as "é" reaches the program as the PC would have given it.
#pragma once

#include <cstdint>

namespace pc::host {

// The Unicode character for a code page 437 code. 0 and 255 are shown as spaces.
char32_t Cp437ToUnicode(uint8_t code);

// The code page 437 code for a Unicode character, or -1 when the PC has none. Codes
// 1-31 and 127 are not given for their pictures (a typed character is never a control
// code); the code of a space is 32.
int UnicodeToCp437(char32_t ch);

struct NarrowGlyph {
  // Key into the terminal's alternate character set ('q' horizontal line, 'x' vertical
  // line, 'l' top-left corner ...), or 0 when there is none.
  char acs = 0;
  // A printable ASCII character standing in for the glyph; used when acs is 0 or the
  // terminal has no alternate character set.
  char ascii = ' ';
};
NarrowGlyph Cp437Narrow(uint8_t code);

}  // namespace pc::host
