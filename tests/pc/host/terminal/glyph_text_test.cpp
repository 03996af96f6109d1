#include "pc/host/terminal/glyph_text.h"

#include <gtest/gtest.h>

namespace pc::host {
namespace {

TEST(TerminalText, ShowsBytesAsDosShowsThem) {
  EXPECT_EQ(TerminalText("COM1 at 3F8h\r\n", true), "COM1 at 3F8h\r\n");
  EXPECT_EQ(TerminalText("a\tb\x07\x08", true), "a\tb\x07\x08");
  // ESC and other control codes are glyphs, never control sequences.
  EXPECT_EQ(TerminalText("\x1b[2J", true), "←[2J");
  EXPECT_EQ(TerminalText(std::string("\x01\x00\x7f", 3), true), "☺ ⌂");
  EXPECT_EQ(TerminalText("\xc9\xcd\xbb \x9b", true), "╔═╗ ¢");
  // Without UTF-8: the ASCII stand-ins.
  EXPECT_EQ(TerminalText("\x1b[2J\xc9\xcd\xbb\x82", false), "<[2J+=+e");
}

}  // namespace
}  // namespace pc::host
