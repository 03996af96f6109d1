// Code page 437 glyphs as UTF-8, for screen dumps a reader can take in at a glance: the
// same glyphs the terminal shows.
#include "pc/host/terminal/cp437.h"

#include <array>
#include <string>

#include "tests/harness/harness.h"

namespace harness {
namespace {

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

const std::array<std::string, 256>& Glyphs() {
  static const std::array<std::string, 256> glyphs = [] {
    std::array<std::string, 256> g;
    for (int code = 0; code < 256; ++code) {
      g[static_cast<std::size_t>(code)] =
          Utf8(pc::host::Cp437ToUnicode(static_cast<uint8_t>(code)));
    }
    return g;
  }();
  return glyphs;
}

}  // namespace

std::string_view Cp437Glyph(uint8_t byte) {
  return Glyphs()[byte];
}

}  // namespace harness
