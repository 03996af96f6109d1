// The screen library on the scripted PC, called from the test thread.
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pc/board/devices.h"
#include "pc/rt/console.h"
#include "tests/harness/harness.h"

namespace {

using harness::key::Make;

// The library and pc::rt are called as free functions and keep their state outside the fixture, so
// each test starts with a new PC, a reset of the library's state and a fresh InitScreen on that
// PC.
class ScreenTest : public ::testing::Test {
 protected:
  explicit ScreenTest(pc::Adapter adapter = pc::Adapter::kVga) : pc_(Options(adapter)) {
    screen::ResetScreen();
    screen::InitScreen();
  }
  static harness::Options Options(pc::Adapter adapter) {
    harness::Options o;
    o.adapter = adapter;
    return o;
  }
  // length raw characters of the screen from column col1 of row row1 (1-based).
  std::string Text(int col1, int row1, std::size_t length) const {
    // One byte stands for one cell, so an offset is plain arithmetic on 80 columns: Text(20, 10,
    // 6) starts at 9 * 80 + 19 = 739. Frame characters come back as code page bytes here, while
    // ScreenText() gives them in UTF-8.
    return pc_.ScreenBytes().substr(static_cast<std::size_t>((row1 - 1) * 80 + col1 - 1), length);
  }
  static void WriteAt(uint8_t x, uint8_t y, std::string_view text) {
    pc::rt::GotoXY(x, y);
    pc::rt::Write(text);
  }
  harness::Pc pc_;
};

// --- the bounded stacks

TEST_F(ScreenTest, ColourStackHoldsNinePushesAboveTheBaseAndPopsNeverRemoveIt) {
  EXPECT_EQ(pc::rt::TextAttr(), 0x07);
  for (uint8_t i = 1; i <= 9; ++i) {
    // An attribute is background << 4 | foreground: push 9 has background 9 % 8 = 1 and gives
    // 0x19. The remainder keeps the background within three bits, clear of the blink bit.
    screen::PushColour(i, static_cast<uint8_t>(i % 8));
    EXPECT_EQ(pc::rt::TextAttr(), (i % 8) << 4 | i) << "push " << int{i};
  }
  screen::PushColour(15, 7);  // the tenth: ignored
  EXPECT_EQ(pc::rt::TextAttr(), (9 % 8) << 4 | 9);

  // The pop that matches the ignored push goes one level too far down: push 8 is in force.
  screen::PopColour();
  EXPECT_EQ(pc::rt::TextAttr(), (8 % 8) << 4 | 8);
  // Eight pushes are still held, so the last two of these ten pops meet the base alone and must
  // change nothing.
  for (int i = 0; i < 10; ++i) screen::PopColour();
  EXPECT_EQ(pc::rt::TextAttr(), 0x07);
  EXPECT_EQ(screen::screen_state().ColourIndex, 2);
}

TEST_F(ScreenTest, CursorStackIgnoresUnknownCodesAndPushesPastTen) {
  pc::Video& video = pc::devices().video;
  EXPECT_EQ(video.cursor_shape(), 0x0607);
  // Valid codes run from 0 to 3. A push with another code takes no stack entry, so a caller must
  // not pair it with a pop: that pop would remove an earlier entry.
  screen::PushCursor(4);
  screen::PushCursor(255);
  EXPECT_EQ(video.cursor_shape(), 0x0607);
  EXPECT_EQ(screen::screen_state().CursorIndex, 2);

  screen::PushCursor(screen::CursorCode::kHidden);
  EXPECT_FALSE(video.CursorVisible());
  screen::PopCursor();
  EXPECT_EQ(video.cursor_shape(), 0x0607);

  for (int i = 0; i < 9; ++i) screen::PushCursor(screen::CursorCode::kBlock);
  screen::PushCursor(screen::CursorCode::kHidden);  // ignored: ten held
  EXPECT_EQ(video.cursor_shape(), 0x0007);
  for (int i = 0; i < 12; ++i) screen::PopCursor();
  EXPECT_EQ(video.cursor_shape(), 0x0607);
}

TEST_F(ScreenTest, WindowPopPutsBackTheWindowAndTheCursorItHad) {
  screen::PushWindow(11, 6, 40, 12);
  pc::rt::GotoXY(4, 3);
  screen::PushWindow(1, 24, 80, 25);
  // WindMin and WindMax hold the zero-based row in the high byte and the column in the low one:
  // row 24, column 1 gives 0x1700, and the 11, 6 corner below gives 0x050A.
  EXPECT_EQ(pc::rt::WindMin(), 0x1700);
  EXPECT_EQ(pc::rt::WhereX(), 1);
  screen::PopWindow();
  EXPECT_EQ(pc::rt::WindMin(), 0x050A);
  EXPECT_EQ(pc::rt::WindMax(), 0x0B27);
  // The position is relative to the restored window. The pop must set the window first and then
  // the cursor, since setting a window homes the cursor.
  EXPECT_EQ(pc::rt::WhereX(), 4);
  EXPECT_EQ(pc::rt::WhereY(), 3);
}

TEST_F(ScreenTest, WindowPushPastTenStillSavesTheCursorOfTheWindowInForce) {
  // Window i starts at column i, row i, so WindMin alone tells which one is in force: 0x0808 is
  // the ninth, 0x0707 the eighth.
  for (uint8_t i = 1; i <= 9; ++i) screen::PushWindow(i, i, static_cast<uint8_t>(40 + i), 20);
  pc::rt::GotoXY(3, 2);
  screen::PushWindow(30, 1, 80, 25);  // ignored: ten held
  EXPECT_EQ(pc::rt::WindMin(), 0x0808) << "the ninth pushed window stays in force";
  // Entry 10 belongs to the ninth pushed window, the base being entry 1. Its cursor is saved even
  // though the push is refused.
  EXPECT_EQ(screen::screen_state().WindowStack[10].CursorX, 3);
  EXPECT_EQ(screen::screen_state().WindowStack[10].CursorY, 2);

  // Its pop goes one level too far: the eighth pushed window comes back.
  screen::PopWindow();
  EXPECT_EQ(pc::rt::WindMin(), 0x0707);
  for (int i = 0; i < 10; ++i) screen::PopWindow();
  EXPECT_EQ(pc::rt::WindMin(), 0x0000);
  EXPECT_EQ(pc::rt::WindMax(), 0x184F);
}

// --- saved rows and regions

TEST_F(ScreenTest, RowSavesKeepThreeSlotsAndAFourthOverwritesTheThird) {
  for (uint8_t row = 1; row <= 4; ++row) WriteAt(1, row, "row " + std::to_string(row));
  // Saves 1 and 2 take the first two slots; save 3 and then save 4 go into the third. The restores
  // therefore bring back rows 4, 2 and 1.
  for (uint8_t row = 1; row <= 4; ++row) screen::SaveRow(row);
  for (uint8_t row = 1; row <= 4; ++row) WriteAt(1, row, "gone ");

  screen::RestoreRow();  // the fourth save, held in the third slot
  EXPECT_EQ(Text(1, 4, 5), "row 4");
  EXPECT_EQ(Text(1, 3, 5), "gone ") << "the third save is lost";
  screen::RestoreRow();
  EXPECT_EQ(Text(1, 2, 5), "row 2");
  screen::RestoreRow();
  EXPECT_EQ(Text(1, 1, 5), "row 1");

  WriteAt(1, 1, "again");
  screen::RestoreRow();  // nothing saved: the first slot once more
  EXPECT_EQ(Text(1, 1, 5), "row 1");
}

TEST_F(ScreenTest, SavedRowIsWindowRelativeAndRestoredToItsScreenRow) {
  WriteAt(1, 25, "bottom");
  screen::PushWindow(1, 24, 80, 25);
  // Row 2 of a window that starts at row 24 is screen row 24 + 2 - 1 = 25. The save keeps that
  // screen row, so the restore lands there although the window has been popped.
  screen::SaveRow(2);
  screen::PopWindow();
  WriteAt(1, 25, "xxxxxx");
  screen::RestoreRow();
  EXPECT_EQ(Text(1, 25, 6), "bottom");
}

TEST_F(ScreenTest, RegionIsSavedRelativeToTheWindowAndRestoredInPlace) {
  const std::string before = pc_.ScreenText();
  WriteAt(20, 10, "abcdef");
  WriteAt(20, 11, "ghijkl");
  screen::PushWindow(11, 6, 60, 20);
  screen::SaveRegion(10, 5, 13, 6);  // screen columns 20..23, rows 10..11
  pc::rt::ClrScr();
  screen::PopWindow();
  EXPECT_EQ(pc_.ScreenText(), before);
  screen::RestoreRegion();
  // Columns 24 and 25 lay outside the region, so "ef" and "kl" stay cleared.
  EXPECT_EQ(Text(20, 10, 6), "abcd  ");
  EXPECT_EQ(Text(20, 11, 6), "ghij  ");
}

TEST_F(ScreenTest, RegionSavesKeepThreeSlotsAndAFourthOverwritesTheThird) {
  for (uint8_t i = 1; i <= 4; ++i) {
    WriteAt(1, i, "area " + std::to_string(i));
    screen::SaveRegion(1, i, 6, i);
  }
  pc::rt::ClrScr();
  screen::RestoreRegion();
  EXPECT_EQ(Text(1, 4, 6), "area 4");
  EXPECT_EQ(Text(1, 3, 6), "      ");
  screen::RestoreRegion();
  screen::RestoreRegion();
  EXPECT_EQ(Text(1, 2, 6), "area 2");
  EXPECT_EQ(Text(1, 1, 6), "area 1");
  pc::rt::ClrScr();
  screen::RestoreRegion();  // nothing saved: the first slot's last contents
  EXPECT_EQ(Text(1, 1, 6), "area 1");
}

TEST_F(ScreenTest, RowOrRegionOffTheScreenIsNeverCopiedButStillPairs) {
  WriteAt(1, 1, "keep");
  screen::SaveRegion(1, 1, 4, 1);
  screen::PushWindow(1, 20, 80, 25);
  // Row 20 + 9 - 1 = 28 is below the last row, 25. The save still takes a slot, so that the
  // caller's later RestoreRow stays paired with it.
  screen::SaveRow(9);                // screen row 28
  screen::SaveRegion(70, 1, 90, 2);  // columns beyond 80
  screen::PopWindow();
  const std::string screen_before = pc_.ScreenText();
  screen::RestoreRegion();
  screen::RestoreRow();
  EXPECT_EQ(pc_.ScreenText(), screen_before);
  WriteAt(1, 1, "lost");
  screen::RestoreRegion();  // the region saved before the bad one
  EXPECT_EQ(Text(1, 1, 4), "keep");
}

// --- frames and direct output

TEST_F(ScreenTest, FrameAroundTheWholeScreenDoesNotScroll) {
  screen::PushColour(14, 1);
  pc::rt::GotoXY(7, 9);
  // The frame includes the bottom right cell. Written through the console at the window's end,
  // that cell would scroll the screen, and the top line would be missing from the dump.
  screen::DrawFrame(1, 1, 80, 25);
  std::string expected = "╔";
  for (int i = 0; i < 78; ++i) expected += "═";
  expected += "╗\n";
  for (int row = 2; row <= 24; ++row) expected += "║" + std::string(78, ' ') + "║\n";
  expected += "╚";
  for (int i = 0; i < 78; ++i) expected += "═";
  expected += "╝\n";
  EXPECT_TRUE(harness::DumpMatches(pc_.ScreenText(), expected));
  EXPECT_EQ(pc_.Attr(79, 24), 0x1E);
  EXPECT_EQ(pc_.Attr(40, 12), 0x1E) << "the inside is cleared in the current colour";
  EXPECT_EQ(pc::rt::WhereX(), 7);
  EXPECT_EQ(pc::rt::WhereY(), 9);
  EXPECT_EQ(pc::rt::TextAttr(), 0x1E);
  EXPECT_EQ(pc::rt::WindMax(), 0x184F);
  // DrawFrame may use the window and cursor stacks while it works, but has to leave them at the
  // base level, or later pops by the caller would return to the wrong entry.
  EXPECT_EQ(screen::screen_state().WindowIndex, 2);
  EXPECT_EQ(screen::screen_state().CursorIndex, 2);
}

TEST_F(ScreenTest, FrameIsPlacedRelativeToTheWindowInForce) {
  screen::PushWindow(11, 6, 40, 12);
  screen::DrawFrame(2, 2, 5, 4);  // screen columns 12..15, rows 7..9
  screen::PopWindow();
  EXPECT_EQ(Text(11, 6, 6), "      ");
  EXPECT_EQ(Text(11, 7, 6), " \xC9\xCD\xCD\xBB ");
  EXPECT_EQ(Text(11, 8, 6), " \xBA  \xBA ");
  EXPECT_EQ(Text(11, 9, 6), " \xC8\xCD\xCD\xBC ");
  EXPECT_EQ(Text(11, 10, 6), "      ");
}

TEST_F(ScreenTest, PutCharStaysInTheLastColumnWhileCrAndLfStillMove) {
  screen::PushWindow(1, 1, 10, 3);
  screen::PushColour(15, 4);
  pc::rt::GotoXY(9, 1);
  screen::PutChar('A');
  // B lands in column 10, the last of the window, and the cursor stays there, so C replaces it.
  // Column 11 lies outside the window and stays blank.
  screen::PutChar('B');
  screen::PutChar('C');
  EXPECT_EQ(pc_.Row(1).substr(8, 3), "AC ");
  EXPECT_EQ(pc_.Cell(9, 0), 0x4F00 | 'C');
  EXPECT_EQ(pc::rt::WhereX(), 10);
  EXPECT_EQ(pc::rt::WhereY(), 1);
  screen::PutChar('\r');
  EXPECT_EQ(pc::rt::WhereX(), 1);
  screen::PutChar('\n');
  EXPECT_EQ(pc::rt::WhereY(), 2);
}

TEST_F(ScreenTest, CellsAreReadAndWrittenAtTheirScreenPosition) {
  screen::WriteCell(79, 24, 0x1F41);
  EXPECT_EQ(pc_.Cell(79, 24), 0x1F41);
  EXPECT_EQ(screen::ReadCell(79, 24), 0x1F41);
  // (24 * 80 + 79) * 2 = 3998: two bytes for each cell, character and attribute, so this is the
  // last cell of the page.
  EXPECT_EQ(screen::CellOffset(79, 24), 3998);
}

// --- keys

TEST_F(ScreenTest, ReadKeyCodeTurnsKeysIntoOneByte) {
  struct Case {
    uint16_t key;
    uint8_t code;
  };
  // The extended keys here other than kCtrlNul give their BIOS scan code plus 113: F1 is 59 + 113
  // = 172, Del 83 + 113 = 196. Keys with a character give that character.
  const std::vector<Case> cases = {
      {harness::key::kCtrlNul, 127},  {harness::key::kEnter, 13},    {harness::key::kDel, 196},
      {harness::key::F(1), 172},      {harness::key::F(2), 173},     {harness::key::F(9), 180},
      {harness::key::F(10), 181},     {harness::key::Alt('q'), 129}, {harness::key::Alt('k'), 150},
      {harness::key::Alt('h'), 148},  {harness::key::kUp, 185},      {harness::key::kPgUp, 186},
      {harness::key::kLeft, 188},     {harness::key::kRight, 190},   {harness::key::kEnd, 192},
      {harness::key::kDown, 193},     {harness::key::CtrlF(4), 210}, {harness::key::AltF(1), 217},
      {harness::key::AltF(9), 225},   {harness::key::AltF(10), 226}, {harness::key::F(12), 247},
      {harness::key::kBackspace, 8},  {harness::key::Ctrl('k'), 11}, {harness::key::kEsc, 27},
      {harness::key::Char('a'), 'a'}, {Make(0x00, 0xE0), 0xE0},
  };
  for (const Case& c : cases) {
    pc_.Key(c.key);
    EXPECT_EQ(screen::ReadKeyCode(), c.code) << "key word " << std::hex << c.key;
  }
}

TEST_F(ScreenTest, FlushKeyboardDropsWaitingKeysExtendedOnesWhole) {
  pc_.Keys({harness::key::Char('x'), harness::key::F(1), harness::key::kEnter});
  screen::FlushKeyboard();
  EXPECT_FALSE(pc::rt::KeyPressed());
  pc_.Key(harness::key::Char('z'));
  EXPECT_EQ(screen::ReadKeyCode(), 'z') << "no half of an extended key was left behind";
}

// --- beeps

TEST_F(ScreenTest, BeepsAreTheirTonesForTheirTimes) {
  struct Case {
    const char* name;
    void (*beep)();
    std::vector<std::pair<uint32_t, uint64_t>> tones_ms;  // hz, duration
  };
  const std::vector<Case> cases = {
      {"ErrorBeep", screen::ErrorBeep, {{1000, 75}, {500, 75}}},
      {"ShortBeep", screen::ShortBeep, {{750, 75}}},
      {"Tick", screen::Tick, {{100, 10}}},
  };
  for (const Case& c : cases) {
    pc::devices().speaker.ClearLog();
    const uint64_t start = pc_.now_us();
    c.beep();
    std::vector<pc::ToneChange> expected;
    uint64_t at = start;
    for (const auto& [hz, ms] : c.tones_ms) {
      // ErrorBeep gives 1000 Hz at 0, 500 Hz at 75,000 and 0 Hz at 150,000 us after the start. The
      // second tone follows with no silence between.
      expected.push_back({at, hz});
      at += ms * 1000;
    }
    expected.push_back({at, 0});
    const std::vector<pc::ToneChange>& log = pc_.tones();
    ASSERT_EQ(log.size(), expected.size()) << c.name;
    for (std::size_t i = 0; i < log.size(); ++i) {
      EXPECT_EQ(log[i].hz, expected[i].hz) << c.name << " tone " << i;
      // Port writes cost a bus cycle each; allow for them.
      EXPECT_NEAR(static_cast<double>(log[i].at_us), static_cast<double>(expected[i].at_us), 50.0)
          << c.name << " tone " << i;
    }
  }
}

// --- strings

TEST(ScreenStrings, RepeatCharAndUpperCase) {
  EXPECT_TRUE(screen::RepeatChar('x', 0).empty());
  EXPECT_EQ(screen::RepeatChar(static_cast<char>(205), 78).view(),
            std::string(78, static_cast<char>(205)));
  EXPECT_EQ(screen::RepeatChar('-', 255).size(), 255u);

  // The backtick and the brace are the ASCII neighbours of a and z, so they catch a range test
  // that is off by one.
  std::string s = "call dl1abc/p {`}";
  screen::UpperCaseString(s);
  EXPECT_EQ(s, "CALL DL1ABC/P {`}");
  pc::rt::PString<12> p("ja1xyz");
  screen::UpperCaseString(p);
  EXPECT_EQ(p.view(), "JA1XYZ");
}

// --- adapters

struct AdapterCase {
  pc::Adapter adapter;
  bool colour;
  uint8_t mode;
  uint16_t segment;
  bool retrace_wait;
  // The index is the code passed to PushCursor, so the order must stay that of the codes.
  uint16_t shapes[4];  // block, normal, hidden, half block
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, which it would
// otherwise show as raw bytes.
void PrintTo(const AdapterCase& c, std::ostream* os) {
  // Indexed by the enum's value, so the names must stand in the order of pc::Adapter.
  static constexpr const char* kNames[] = {"MDA", "CGA", "EGA", "VGA"};
  *os << kNames[static_cast<int>(c.adapter)];
}

class DetectVideoTest : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(DetectVideoTest, PicksModeSegmentRetraceAndCursorShapes) {
  const AdapterCase& c = GetParam();
  harness::Options o;
  o.adapter = c.adapter;
  harness::Pc pc(o);
  // Set before InitScreen and unlike each of the shapes in the table, so the saved value and the
  // one RestoreScreen sets can be told from a default.
  pc::devices().video.SetCursorShape(0x0B0C);  // what DOS left behind
  screen::ResetScreen();
  screen::InitScreen();
  const screen::ScreenState& s = screen::screen_state();
  EXPECT_EQ(s.IsColour, c.colour);
  EXPECT_EQ(s.VideoSegment, c.segment);
  EXPECT_EQ(s.VideoOffset, 0);
  EXPECT_EQ(s.RetraceWait, c.retrace_wait);
  EXPECT_EQ(pc::rt::console().check_snow, c.retrace_wait);
  EXPECT_EQ(pc::devices().video.mode(), c.mode);
  EXPECT_EQ(s.SavedVideoMode, c.mode);
  EXPECT_EQ(s.SavedCursorShape, 0x0B0C);
  for (uint8_t code = 0; code < 4; ++code) {
    screen::PushCursor(code);
    EXPECT_EQ(pc::devices().video.cursor_shape(), c.shapes[code]) << "code " << int{code};
    screen::PopCursor();
  }
  EXPECT_EQ(pc::devices().video.cursor_shape(), c.shapes[1]);

  // Cells go to the adapter's own page; on a CGA each word waits for a retrace on the
  // status port (every read of it costs a bus cycle), elsewhere the block moves at once.
  std::vector<uint16_t> row(80);
  for (std::size_t i = 0; i < row.size(); ++i)
    row[i] = static_cast<uint16_t>(0x2E00 | ('A' + i % 26));
  const uint64_t start_us = pc.now_us();
  screen::CopyToScreen(row, s.VideoSegment, screen::CellOffset(0, 3));
  const uint64_t elapsed_us = pc.now_us() - start_us;
  // The bound is 1 us a word, 80 us for the row.
  if (c.retrace_wait) {
    EXPECT_GE(elapsed_us, row.size());
  } else {
    EXPECT_LT(elapsed_us, row.size());
  }
  EXPECT_EQ(pc.Cell(79, 3), row[79]);
  std::vector<uint16_t> back(80);
  screen::CopyFromScreen(s.VideoSegment, screen::CellOffset(0, 3), back);
  EXPECT_EQ(back, row);
  EXPECT_TRUE(pc::machine().InterruptsEnabled());

  screen::RestoreScreen();
  EXPECT_EQ(pc::devices().video.cursor_shape(), 0x0B0C);
  EXPECT_EQ(pc::devices().video.mode(), c.mode);
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, DetectVideoTest,
    ::testing::Values(
        AdapterCase{pc::Adapter::kMda, false, 7, 0xB000, false, {0x000D, 0x0C0D, 0x0E00, 0x080D}},
        AdapterCase{pc::Adapter::kCga, true, 3, 0xB800, true, {0x0007, 0x0607, 0x2000, 0x0407}},
        AdapterCase{pc::Adapter::kEga, true, 3, 0xB800, false, {0x0007, 0x0607, 0x2000, 0x0407}},
        AdapterCase{pc::Adapter::kVga, true, 3, 0xB800, false, {0x0007, 0x0607, 0x2000, 0x0407}}),
    [](const ::testing::TestParamInfo<AdapterCase>& param_info) {
      // Makes the suffix of the test name, where GoogleTest accepts only letters, digits and
      // underscores. The return after the switch serves a value outside the enum.
      switch (param_info.param.adapter) {
        case pc::Adapter::kMda:
          return std::string("Mda");
        case pc::Adapter::kCga:
          return std::string("Cga");
        case pc::Adapter::kEga:
          return std::string("Ega");
        case pc::Adapter::kVga:
          return std::string("Vga");
      }
      return std::string("Unknown");
    });

}  // namespace
