// CONFIGDO's editor screen and keys, run whole on the scripted PC against a prepared
// DORV777.EXE: the screen at start, after stepping each item and after each preset
// (text and attributes), the pointer, the value texts and the refused keys.
#include <gtest/gtest.h>

#include <string>

#include "tests/configdo/configdo_test_support.h"

namespace {

using configdotest::GoodFile;
using configdotest::Settings;
using harness::Pc;
namespace key = harness::key;

// Code page 437 draws byte 16 as a right-pointing triangle.
constexpr char kPointer = 16;
// Counted from 0, so this is screen column 22, two to the left of the labels that TextAt reads
// from column 24.
constexpr int kPointerCol0 = 21;

// Attributes follow the text, so a comparison also catches a change of colour alone.
std::string ScreenWithAttributes(const Pc& pc) {
  return pc.ScreenText() + pc.ScreenAttributes();
}

// A macro and not a function, so that a mismatch is reported at the line of the test that asked
// for it.
#define EXPECT_FULL_DUMP(pc_, name) \
  EXPECT_TRUE(::harness::DumpMatchesFile(ScreenWithAttributes(pc_), HARNESS_FILE_BESIDE_TEST(name)))

// Returns void because ASSERT_FALSE needs it; a failure there leaves just this helper, and the
// calling test runs on.
void StartOn(Pc& pc, const Settings& settings = configdotest::kShipped) {
  pc.WriteFile("DORV777.EXE", GoodFile(settings));
  configdotest::StartConfigdo(pc);
  ASSERT_FALSE(pc.finished()) << pc.ConsoleOutput();
}

// The item whose row holds the pointer, 0 for none or more than one.
int PointedItem(const Pc& pc) {
  int found = 0;
  for (int item = 1; item <= 11; ++item) {
    // Rows count from 0 here: item 1 is on row 4, the fifth on screen. The mask drops the
    // attribute and keeps the character.
    if ((pc.Cell(kPointerCol0, item + 3) & 0xFF) != kPointer) continue;
    // A second pointer means the old one was not erased; 0 matches no item, so the caller's check
    // fails.
    if (found != 0) return 0;
    found = item;
  }
  return found;
}

// Counts Down presses from item 1, so the pointer must still be where the start put it.
void SelectItem(Pc& pc, int item) {
  for (int i = 1; i < item; ++i) pc.Down();
  pc.RunMs(10);
}

using configdotest::TextAt;

// Takes 1-based positions like TextAt, while Attr counts from 0.
uint8_t AttrAt(const Pc& pc, int column, int row) {
  return pc.Attr(column - 1, row - 1);
}

TEST(EditorTest, StartScreenShowsTheBlockInItsColours) {
  Pc pc;
  StartOn(pc);
  EXPECT_FULL_DUMP(pc, "dumps/start.txt");
  EXPECT_FALSE(pc.cursor_visible());
  EXPECT_EQ(PointedItem(pc), 1);
}

class StepEachItemTest : public ::testing::TestWithParam<int> {};

TEST_P(StepEachItemTest, SpaceStepsTheItemAndRedrawsWhatItPreviews) {
  const int item = GetParam();
  Pc pc;
  StartOn(pc);
  SelectItem(pc, item);
  pc.Key(key::Char(' '));
  pc.RunMs(10);
  char name[32];
  std::snprintf(name, sizeof name, "dumps/step_item_%02d.txt", item);
  EXPECT_FULL_DUMP(pc, name);
  EXPECT_EQ(PointedItem(pc), item);
}

// Range leaves out its end, so the items run from 1 to 11.
INSTANTIATE_TEST_SUITE_P(Items, StepEachItemTest, ::testing::Range(1, 12));

TEST(EditorTest, PresetsLoadTheSevenColoursAndLeaveThePointer) {
  Pc pc;
  // Each byte differs from the shipped one, so a preset that skips a colour or touches a port or
  // printer setting shows up.
  Settings mixed = {1, 2, 4, 9, 10, 12, 13, 3, 2, 0, 0};
  StartOn(pc, mixed);
  SelectItem(pc, 9);
  pc.Alt('b');
  pc.RunMs(10);
  EXPECT_FULL_DUMP(pc, "dumps/preset_bw.txt");
  EXPECT_EQ(PointedItem(pc), 9);
  pc.Alt('c');
  pc.RunMs(10);
  EXPECT_FULL_DUMP(pc, "dumps/preset_colour.txt");
  EXPECT_EQ(PointedItem(pc), 9);
  EXPECT_EQ(TextAt(pc, 24, 12, 26), "TONO Port             COM3") << "ports stay as they were";
}

TEST(EditorTest, ArrowsWrapRoundTheElevenItems) {
  Pc pc;
  StartOn(pc);
  pc.Up();
  pc.RunMs(10);
  EXPECT_EQ(PointedItem(pc), 11);
  pc.Down();
  pc.RunMs(10);
  EXPECT_EQ(PointedItem(pc), 1);
  // Three keys queued at once must each count: 1 to 4.
  pc.Keys({key::kDown, key::kDown, key::kDown});
  pc.RunMs(10);
  EXPECT_EQ(PointedItem(pc), 4);
}

// The label's colour for the overall background: white on black and blue, else black.
TEST(EditorTest, OverallBackgroundLabelAndTheTextLabelsOnIt) {
  struct Case {
    uint8_t from;
    uint8_t label_attr;
  };
  // High four bits are background, low four foreground. From 7 the step wraps to 0, giving white
  // on black, 0x0F.
  const Case cases[] = {{0, 0x1F}, {1, 0x20}, {2, 0x30}, {7, 0x0F}};
  for (const Case& c : cases) {
    Pc pc;
    Settings s = configdotest::kShipped;
    s[0] = c.from;
    StartOn(pc, s);
    pc.Key(key::Char(' '));
    pc.RunMs(10);
    const auto background = static_cast<uint8_t>((c.from + 1) % 8);
    EXPECT_EQ(AttrAt(pc, 24, 5), c.label_attr) << "from " << int(c.from);
    // 15, 7 and 14 are the shipped foregrounds of items 5 to 7; from 1 the Tx label is 2 << 4 | 15
    // = 0x2F.
    EXPECT_EQ(AttrAt(pc, 24, 9), background << 4 | 15) << "Tx label, from " << int(c.from);
    EXPECT_EQ(AttrAt(pc, 24, 10), background << 4 | 7) << "Rx label, from " << int(c.from);
    EXPECT_EQ(AttrAt(pc, 24, 11), background << 4 | 14) << "Message label, from " << int(c.from);
    EXPECT_EQ(AttrAt(pc, 46, 5), 0x07) << "the name in the base colour";
  }
}

// The value texts of the four other items, read from the file and after one step.
TEST(EditorTest, ValueTextsOfPortsAndPrinterItems) {
  struct Case {
    int item;
    uint8_t value;
    const char* shown;  // at column 24, as read
    const char* after;  // after Space
  };
  // The port digit is the value plus 48 in one byte: 218 + 48 = 266 wraps to 10, a line feed.
  // Trailing blanks prove that a shorter text wipes out a longer one.
  const Case cases[] = {
      {8, 4, "TONO Port             COM4     ", "TONO Port             COM1     "},
      {8, 0, "TONO Port             COM0     ", "TONO Port             COM1     "},
      {8, 218, "TONO Port             COM\n     ", "TONO Port             COM1     "},
      {9, 2, "Printer Port          LPT2     ", "Printer Port          LPT1     "},
      {9, 7, "Printer Port          LPT2     ", "Printer Port          LPT1     "},
      {10, 1, "Printer End of Line   LF       ", "Printer End of Line   CR + LF  "},
      {10, 9, "Printer End of Line   CR + LF  ", "Printer End of Line   CR       "},
      {11, 0, "Printer Page Length   NONE     ", "Printer Page Length   50       "},
      {11, 70, "Printer Page Length   70       ", "Printer Page Length   NONE     "},
      {11, 30, "Printer Page Length   30       ", "Printer Page Length   31       "},
      {11, 200, "Printer Page Length   200      ", "Printer Page Length   NONE     "},
  };
  for (const Case& c : cases) {
    Pc pc;
    Settings s = configdotest::kShipped;
    s[static_cast<std::size_t>(c.item - 1)] = c.value;
    StartOn(pc, s);
    const int row = c.item + 4;
    EXPECT_EQ(TextAt(pc, 24, row, 31), c.shown) << "item " << c.item << " value " << int(c.value);
    SelectItem(pc, c.item);
    pc.Key(key::Char(' '));
    pc.RunMs(10);
    EXPECT_EQ(TextAt(pc, 24, row, 31), c.after) << "item " << c.item << " value " << int(c.value);
  }
}

TEST(EditorTest, ColourAboveFifteenIsNamedOutOfRangeUntilStepped) {
  Pc pc;
  Settings s = configdotest::kShipped;
  s[4] = 200;  // Tx text foreground from a damaged file
  StartOn(pc, s);
  EXPECT_EQ(TextAt(pc, 46, 9, 13), "Out of range ");
  SelectItem(pc, 5);
  pc.Key(key::Char(' '));
  pc.RunMs(10);
  EXPECT_EQ(TextAt(pc, 46, 9, 13), "Black        ");
  // Black on the shipped black background, so the label itself can't be seen.
  EXPECT_EQ(AttrAt(pc, 24, 9), 0x00);
}

TEST(EditorTest, OtherKeysOnlyBeep) {
  Pc pc;
  StartOn(pc);
  const std::string before = ScreenWithAttributes(pc);
  // Tones already logged by now are left out of the count.
  const std::size_t tones = pc.tones().size();
  pc.Keys({key::Char('x'), key::Char('Q'), key::F(1), key::kEnter, key::kLeft, key::Alt('s')});
  pc.RunMs(2000);
  int beeps = 0;
  const auto& log = pc.tones();
  // Written as i + 1 < size because size - 1 would wrap round on an empty log.
  for (std::size_t i = tones; i + 1 < log.size(); ++i) {
    // One beep is a 1000 Hz tone followed directly by a 500 Hz one.
    if (log[i].hz == 1000 && log[i + 1].hz == 500) ++beeps;
  }
  EXPECT_EQ(beeps, 6);
  // Also shows that Alt-S doesn't save as plain S does: "Save" would still be blinking after two
  // seconds.
  EXPECT_EQ(ScreenWithAttributes(pc), before);
  EXPECT_FALSE(pc.finished());
}

}  // namespace
