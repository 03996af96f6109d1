/*
 * Converts code page 437 bytes to terminal characters by appending to a string, passing printable
 * ASCII and five controls straight through.
 */
#include "pc/host/terminal/glyph_text.h"

#include "pc/host/terminal/cp437.h"

namespace pc::host {

void AppendGlyph(std::string& out, uint8_t code, bool utf8) {
  if (!utf8) {
    out.push_back(Cp437Narrow(code).ascii);
    return;
  }
  const char32_t c = Cp437ToUnicode(code);
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    // Three bytes reach only U+FFFF, enough for this code page: U+2588 becomes E2 96 88.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string TerminalText(std::string_view bytes, bool utf8) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    // Where char is signed, bytes from 80h up would otherwise compare as negative.
    const auto b = static_cast<uint8_t>(ch);
    switch (b) {
      case 0x07:
      case 0x08:
      case 0x09:
      case 0x0A:
      case 0x0D:
        out.push_back(ch);
        break;
      default:
        // 7Fh is excluded because DEL is a control code.
        if (b >= 0x20 && b < 0x7F) {
          out.push_back(ch);
        } else {
          AppendGlyph(out, b, utf8);
        }
        break;
    }
  }
  return out;
}

}  // namespace pc::host
