/*
 * Drives the text console routines against an emulated PC and compares the resulting cells,
 * attributes, cursor, speaker tones and virtual time. Most tests set a window, write or move in
 * it, then read the whole screen back through the harness to catch changes outside the window as
 * well. The console functions are free functions that share one state (window, attribute, cursor,
 * check flags), so each step depends on the calls before it. Text and window coordinates count
 * from 1, but Attr, cursor_col0 and cursor_row0 count from 0.
 */
#include "pc/rt/console.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

#include "pc/bios/bios.h"
#include "pc/machine/machine.h"
#include "tests/harness/harness.h"

namespace {

using namespace pc::rt;

class ConsoleTest : public ::testing::Test {
 protected:
  // The pc_ member is already constructed when SetUp runs, so InitConsole finds a live machine.
  void SetUp() override { InitConsole(); }
  // Columns x1..x2 (1-based, absolute) of screen row y (1-based).
  std::string Text(int x1, int x2, int y) const { return pc_.Row(y).substr(x1 - 1, x2 - x1 + 1); }

  harness::Pc pc_;
};

// A 10 x 3 window in the middle of the screen: columns 11-20, rows 6-8.
constexpr uint8_t kLeft = 11, kTop = 6, kRight = 20, kBottom = 8;

TEST_F(ConsoleTest, WriteWrapsAtTheRightEdgeAndScrollsWhenTheBottomRightCellIsWritten) {
  Window(kLeft, kTop, kRight, kBottom);
  // The 30th character lands in column 10 of row 3. The cursor then wraps to a fourth row the
  // window lacks, so the rows move up and it ends at column 1 of the blank bottom row.
  Write(
      "abcdefghij"
      "klmnopqrst"
      "uvwxyz0123");  // exactly fills the window
  // Writing the bottom-right cell passed the bottom line: the window scrolled once.
  EXPECT_EQ(Text(kLeft, kRight, 6), "klmnopqrst");
  EXPECT_EQ(Text(kLeft, kRight, 7), "uvwxyz0123");
  EXPECT_EQ(Text(kLeft, kRight, 8), "          ");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 3);
  // Nothing outside the window moved.
  EXPECT_EQ(Text(1, 80, 5), std::string(80, ' '));
  EXPECT_EQ(Text(1, 10, 7) + Text(21, 80, 7), std::string(70, ' '));
  EXPECT_EQ(Text(1, 80, 9), std::string(80, ' '));
}

TEST_F(ConsoleTest, OneCellShortOfTheBottomRightDoesNotScroll) {
  Window(kLeft, kTop, kRight, kBottom);
  // 29 characters leave the cursor waiting on the last cell, column 10 of row 3. The scroll comes
  // from passing that cell, not from reaching the bottom row.
  Write(
      "abcdefghij"
      "klmnopqrst"
      "uvwxyz012");
  EXPECT_EQ(Text(kLeft, kRight, 6), "abcdefghij");
  EXPECT_EQ(Text(kLeft, kRight, 8), "uvwxyz012 ");
  EXPECT_EQ(WhereX(), 10);
  EXPECT_EQ(WhereY(), 3);
}

TEST_F(ConsoleTest, ControlCharactersMoveTheCursorWithinTheWindow) {
  Window(kLeft, kTop, kRight, kBottom);
  // After "ab" the cursor is in column 3; two backspaces return it to column 1 without erasing, so
  // X replaces only the a.
  Write("\bab\b\bX");  // BS at column 1 stays there
  EXPECT_EQ(Text(kLeft, kLeft + 2, 6), "Xb ");
  EXPECT_EQ(WhereX(), 2);
  Write("\rY");
  EXPECT_EQ(Text(kLeft, kLeft + 1, 6), "Yb");
  Write("\n\n");
  EXPECT_EQ(WhereX(), 2);  // LF keeps the column
  EXPECT_EQ(WhereY(), 3);
  Write("\n");  // LF on the bottom line scrolls
  EXPECT_EQ(WhereY(), 3);
  EXPECT_EQ(Text(kLeft, kRight, 6), "          ");
  Write("\a");  // the bell sounds and moves nothing
  EXPECT_EQ(WhereX(), 2);
  // A bell leaves at least two entries: an audible tone, then 0 Hz when the speaker goes quiet.
  ASSERT_GE(pc_.tones().size(), 2u);
  EXPECT_NE(pc_.tones()[pc_.tones().size() - 2].hz, 0u);
  EXPECT_EQ(pc_.tones().back().hz, 0u);
}

TEST_F(ConsoleTest, WriteLnOnTheWholeScreenScrollsItAtTheBottom) {
  for (int i = 1; i <= 26; ++i) WriteLn("line " + std::to_string(i));
  EXPECT_EQ(Text(1, 7, 1), "line 3 ");
  EXPECT_EQ(Text(1, 7, 24), "line 26");
  EXPECT_EQ(Text(1, 7, 25), "       ");
  EXPECT_EQ(WhereY(), 25);
}

// Text straight into video memory at column x, row y (1-based, absolute).
void Poke(int x, int y, std::string_view text) {
  for (char c : text) {
    // A cell is two bytes, so column 10 of row 6 is at offset (5 * 80 + 9) * 2 = 818. The
    // attribute 07h is the high byte; the cast to uint8_t keeps a negative char from
    // sign-extending over it.
    pc::devices().video.WriteWord(pc::devices().video.segment(),
                                  static_cast<uint16_t>(((y - 1) * 80 + x - 1) * 2),
                                  static_cast<uint16_t>(0x0700 | static_cast<uint8_t>(c)));
    ++x;
  }
}

TEST_F(ConsoleTest, InsLineAndDelLineMoveOnlyTheWindowRowsBelowTheCursor) {
  struct Case {
    bool insert;
    uint8_t row;
    const char* expected[3];
  } const cases[] = {
      {true, 1, {"          ", "1111111111", "2222222222"}},
      {true, 2, {"1111111111", "          ", "2222222222"}},
      {true, 3, {"1111111111", "2222222222", "          "}},
      {false, 1, {"2222222222", "3333333333", "          "}},
      {false, 2, {"1111111111", "3333333333", "          "}},
      {false, 3, {"1111111111", "2222222222", "          "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.insert ? "InsLine on row " : "DelLine on row ") + std::to_string(c.row));
    // The full-screen window comes first so that ClrScr also removes the marks the previous case
    // left outside the small window.
    Window(1, 1, 80, 25);
    ClrScr();
    Poke(kLeft - 1, kTop, "<1111111111");  // marks beside the window must stay
    Poke(kLeft, kTop + 1, "2222222222");
    Poke(kLeft, kTop + 2, "3333333333>");
    Window(kLeft, kTop, kRight, kBottom);
    // Column 4 is neither edge of the window, so a line routine that moved the cursor to column 1
    // would be noticed.
    GotoXY(4, c.row);
    if (c.insert) {
      InsLine();
    } else {
      DelLine();
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Text(kLeft, kRight, kTop + i), c.expected[i]);
    EXPECT_EQ(Text(kLeft - 1, kLeft - 1, kTop), "<");
    EXPECT_EQ(Text(kRight + 1, kRight + 1, kBottom), ">");
    EXPECT_EQ(WhereX(), 4);
    EXPECT_EQ(WhereY(), c.row);
  }
}

TEST_F(ConsoleTest, ClearingUsesTheAttributeAndStaysInTheWindow) {
  Write(std::string(80 * 3, '#'));
  Window(5, 2, 10, 3);
  TextBackground(1);
  TextColor(14);
  ClrScr();
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  EXPECT_EQ(Text(4, 11, 2), "#      #");
  EXPECT_EQ(Text(4, 11, 3), "#      #");
  // Attr(4, 1) is column 5 of row 2, the window's first cell: background 1 and colour 14 give 1Eh.
  // Its left neighbour keeps 07h.
  EXPECT_EQ(pc_.Attr(4, 1), 0x1E);
  EXPECT_EQ(pc_.Attr(3, 1), 0x07);
  Window(1, 1, 80, 25);
  GotoXY(70, 1);
  ClrEol();
  EXPECT_EQ(Text(68, 80, 1), "##           ");
  EXPECT_EQ(pc_.Attr(79, 0), 0x1E);
  EXPECT_EQ(WhereX(), 70);
}

TEST_F(ConsoleTest, TextColorOfSixteenOrMoreSetsTheBlinkBit) {
  struct Case {
    uint8_t before, color, after;
  } const cases[] = {
      {0x17, 14, 0x1E}, {0x17, 20, 0x94},
      {0x17, 31, 0x9F}, {0x9F, 7, 0x17},  // a colour below 16 clears the blink bit
      {0x07, 16, 0x80}, {0x47, 255, 0xCF},
  };
  // For example, 20 is 16 + 4: on 17h the background 1 stays, the foreground becomes 4 and bit 7
  // is set, giving 94h.
  for (const auto& c : cases) {
    TextAttr() = c.before;
    TextColor(c.color);
    EXPECT_EQ(TextAttr(), c.after) << "TextColor(" << int(c.color) << ")";
  }
  TextAttr() = 0x8E;
  TextBackground(9);  // mod 8, blink and foreground kept
  EXPECT_EQ(TextAttr(), 0x9E);
}

TEST_F(ConsoleTest, GotoXYOutsideTheWindowAndWindowsOffTheScreenAreIgnored) {
  Window(kLeft, kTop, kRight, kBottom);
  // The corners are packed with the row in the high byte and the column in the low byte, both from
  // 0: column 11, row 6 becomes 050Ah.
  EXPECT_EQ(WindMin(), 0x050A);
  EXPECT_EQ(WindMax(), 0x0713);
  GotoXY(3, 2);
  for (auto [x, y] : {std::pair{0, 1}, {1, 0}, {11, 1}, {1, 4}, {255, 255}}) {
    GotoXY(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
    EXPECT_EQ(WhereX(), 3) << x << "," << y;
    EXPECT_EQ(WhereY(), 2) << x << "," << y;
  }
  GotoXY(10, 3);
  EXPECT_EQ(pc_.cursor_col0(), kRight - 1);
  EXPECT_EQ(pc_.cursor_row0(), kBottom - 1);
  // One fault per case: column 0, right edge past 80, bottom past 25, right before left, bottom
  // above top. A refused call must leave both old corners in place.
  for (auto w : {std::array<uint8_t, 4>{0, 1, 10, 10},
                 {1, 1, 81, 25},
                 {1, 1, 80, 26},
                 {10, 5, 9, 6},
                 {10, 5, 12, 4}}) {
    Window(w[0], w[1], w[2], w[3]);
    EXPECT_EQ(WindMin(), 0x050A);
    EXPECT_EQ(WindMax(), 0x0713);
  }
  Window(80, 25, 80, 25);  // a one-cell window fits
  EXPECT_EQ(WindMin(), 0x184F);
}

TEST_F(ConsoleTest, ReadKeyGivesZeroThenTheExtendedCode) {
  pc_.Keys({harness::key::F(1), harness::key::Char('a'), harness::key::kDel});
  const char expected[] = {0, 0x3B, 'a', 0, 0x53};
  for (char e : expected) {
    // KeyPressed must stay true between the zero and the scan code of an extended key, as three
    // keys take five reads.
    ASSERT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), e);
  }
  EXPECT_FALSE(KeyPressed());
}

TEST_F(ConsoleTest, SoundProgramsTheSpeakerAndDelayRunsOnVirtualTime) {
  const uint64_t start_us = pc_.now_us();
  Sound(750);
  Delay(75);
  NoSound();
  EXPECT_GE(pc_.now_us() - start_us, 75'000u);
  EXPECT_LT(pc_.now_us() - start_us, 76'000u);
  ASSERT_EQ(pc_.tones().size(), 2u);
  // The timer divides its input clock by a whole number, so 750 Hz can only be approximated.
  EXPECT_NEAR(pc_.tones()[0].hz, 750, 1);
  EXPECT_EQ(pc_.tones()[1].hz, 0u);
  EXPECT_GE(pc_.tones()[1].at_us - pc_.tones()[0].at_us, 75'000u);
  Sound(0);  // no tone has no divisor: silence, not a fault
  EXPECT_EQ(pc::devices().speaker.hz(), 0u);
}

// Ctrl-Break reaches the program as the BIOS's key word 0000h.
int ReadKeysUntilEsc() {
  // With checking off, the break key's word is read like other keys and the loop goes on to Esc,
  // which gives exit code 0.
  while (ReadKey() != 27) {
  }
  return 0;
}

TEST(ConsoleBreak, CtrlBreakEndsTheProgramOnlyWhileCheckBreakIsOn) {
  for (bool check_break : {true, false}) {
    SCOPED_TRACE(check_break ? "CheckBreak on" : "CheckBreak off");
    harness::Pc pc;
    console().check_break = check_break;
    pc.Keys({0x0000, harness::key::kEsc});
    pc.Start(ReadKeysUntilEsc);
    ASSERT_TRUE(pc.RunToEnd(1'000'000));
    EXPECT_EQ(pc.exit_code(), check_break ? 255 : 0);
    EXPECT_EQ(pc.Row(1).substr(0, 2) == "^C", check_break);
  }
}

TEST(ConsoleSnow, WritesOnACgaWaitForTheRetraceAndGiveTheInterruptFlagBack) {
  harness::Options options;
  options.adapter = pc::Adapter::kCga;
  harness::Pc pc(options);
  InitConsole();
  console().check_snow = true;
  const uint64_t start_us = pc.now_us();
  // Nine characters at more than 2 us each make the 18 us lower bound checked below.
  Write("snow-free");
  EXPECT_EQ(pc.Row(1).substr(0, 10), "snow-free ");
  EXPECT_TRUE(pc::machine().InterruptsEnabled());
  // Each character waited on the status port, which costs bus cycles of virtual time.
  EXPECT_GT(pc.now_us() - start_us, 9u * 2);
}

}  // namespace

namespace {

TEST_F(ConsoleTest, AVideoModeSetGivesTheConsoleTheWholeScreenAgain) {
  pc::rt::Window(10, 5, 40, 12);
  pc::Regs r;
  // AH = 00h is the BIOS call to set a video mode, and AL = 03h selects 80 x 25 colour text.
  r.ax = 0x0003;
  pc::bios::Int10(r);
  EXPECT_EQ(pc::rt::WindMin(), 0x0000);
  EXPECT_EQ(pc::rt::WindMax(), 0x184F);
}

}  // namespace
