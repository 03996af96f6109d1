/*
 * Checks the CP437 table against known glyphs, the way back from typed characters to codes, and
 * the narrow forms that replace glyphs with line-drawing letters or plain ASCII.
 */
#include "pc/host/terminal/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace pc::host {
namespace {

TEST(Cp437, GlyphsOfTheScreen) {
  struct {
    uint8_t code;
    char32_t glyph;
  } cases[] = {
      {0, U' '},   {1, U'☺'},   {16, U'►'},  {26, U'→'},  {65, U'A'},  {127, U'⌂'},
      {130, U'é'}, {176, U'░'}, {177, U'▒'}, {178, U'▓'}, {179, U'│'}, {186, U'║'},
      {187, U'╗'}, {188, U'╝'}, {196, U'─'}, {200, U'╚'}, {201, U'╔'}, {205, U'═'},
      {219, U'█'}, {225, U'ß'}, {233, U'Θ'}, {254, U'■'}, {255, U' '},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437ToUnicode(c.code), c.glyph) << int(c.code);
}

TEST(Cp437, EveryCodeHasItsOwnGlyphAndMapsBack) {
  std::set<char32_t> seen;
  // Code 0 is left out because it shows as a space, like 32. The way back is checked only from 32
  // up and without 127, the codes that are no control characters.
  for (int code = 1; code < 255; ++code) {
    const char32_t g = Cp437ToUnicode(static_cast<uint8_t>(code));
    EXPECT_TRUE(seen.insert(g).second) << "duplicate glyph at " << code;
    if (code >= 32 && code != 127) {
      EXPECT_EQ(UnicodeToCp437(g), code) << code;
    }
  }
  // Typed characters never become control codes.
  EXPECT_EQ(UnicodeToCp437(U'☺'), -1);
  EXPECT_EQ(UnicodeToCp437(U'\n'), -1);
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
}

TEST(Cp437, NarrowFormsKeepFramesJoined) {
  // Double lines fold onto the single-line alternate characters.
  EXPECT_EQ(Cp437Narrow(201).acs, 'l');
  // These are the VT100 line-drawing letters: l, k, m and j are corners, q and x the lines.
  EXPECT_EQ(Cp437Narrow(187).acs, 'k');
  EXPECT_EQ(Cp437Narrow(200).acs, 'm');
  EXPECT_EQ(Cp437Narrow(188).acs, 'j');
  EXPECT_EQ(Cp437Narrow(205).acs, 'q');
  EXPECT_EQ(Cp437Narrow(186).acs, 'x');
  EXPECT_EQ(Cp437Narrow(186).ascii, '|');
  // 0 means no line-drawing letter exists, which leaves the ASCII form.
  EXPECT_EQ(Cp437Narrow(130).acs, 0);
  EXPECT_EQ(Cp437Narrow(130).ascii, 'e');
  for (int code = 0; code < 256; ++code) {
    const char a = Cp437Narrow(static_cast<uint8_t>(code)).ascii;
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << code;
  }
}

}  // namespace
}  // namespace pc::host
