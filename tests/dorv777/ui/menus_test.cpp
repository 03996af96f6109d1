// The menu bar and the pull-down menus in the running program: what they show in each
// state (as dumps with attributes), how their key loops move and beep, and that each
// item chosen reaches the line as the unit's command.
#include "dorv777/ui/menus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dorv777/link/tono_commands.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/log_entry.h"
#include "dorv777/station/menu_state.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/printer_switch.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/settings.h"
#include "dorv777/ui/menu_texts.h"
#include "tests/dorv777/core_test_support.h"
#include "tests/dorv777/program_under_test.h"

namespace {

using harness::Pc;
namespace key = harness::key;
using dorv::menu_state;
using dorv::program_state;
using dorv::Settings;

// Counted from 1, as Cells and pc_.Row count rows. pc_.Cell and pc_.Attr count from 0, so the same
// row is 15 for them.
constexpr int kStatusRow = 16;

// Fixture for tests that drive the running program by keys and mouse and then look at the screen,
// the line and the program's own state. Settings(), menu_state() and the like are the live
// program's data, so a test that changes them directly has to do so after SetUp and before the F10
// that draws the menus.
class MenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The configuration goes onto the drive before the program starts. Several results rest on it,
    // such as the call DL1ABC in the CQ text and the file that the Save Set Up test compares with.
    pc_.WriteFile("DORV777.CFG", coretest::StationCfg());
    dorv777_test::StartToMainLoop(pc_);
    // Whatever the start-up sent is dropped, so SentBytes() holds only what a test's own keys
    // caused. The checks for an empty line depend on this.
    pc_.line().ClearSent();
  }
  // One key at a time: the menus flush the keyboard when the selection moves.
  void Press(uint16_t bios_key, uint64_t ms = 200) {  // past an error beep
    pc_.Key(bios_key);
    pc_.RunMs(ms);
  }
  // Each key gets the full default pause of 200 ms, so a key that beeps is done before the next
  // one arrives.
  void Press(std::initializer_list<uint16_t> keys) {
    for (const uint16_t k : keys) Press(k);
  }
  void TypeText(std::string_view text) {
    // Typing into a field moves no selection, so a short pause between the characters is enough.
    for (const char c : text) Press(key::Char(c), 20);
  }
  // The argument is the size of pc_.tones() noted earlier by the test. Tones before that index are
  // left out of the count.
  int BeepsSince(std::size_t tones) const { return coretest::ErrorBeepsSince(pc_, tones); }
  // Screen columns col .. col + length - 1 of a row (code page 437).
  std::string Cells(int row, int col, std::size_t length) const {
    // Row and column count from 1, the string from 0, with 80 cells to a row: row 16, column 3 is
    // offset 15 * 80 + 2 = 1202.
    return pc_.ScreenBytes().substr(static_cast<std::size_t>((row - 1) * 80 + col - 1), length);
  }
  // The status line and the menu bar share row 16, so the text at column 3 tells which of them is
  // up. At most one of these two checks can be true, and a check that one is shown also proves the
  // other gone.
  bool StatusLineShown() const { return Cells(kStatusRow, 3, 2) == "TB"; }
  bool MenuBarShown() const { return Cells(kStatusRow, 3, 4) == "Mode"; }

  // Rows 16-24, text then attributes, the clock's cells masked (its time is not the
  // menus' business).
  std::string MenuRows() const {
    // Text and attributes are gathered apart, nine rows of each, so that in a dump a changed
    // colour stands apart from a changed text.
    std::string text, attributes;
    for (int row0 = kStatusRow - 1; row0 < 24; ++row0) {
      for (int col0 = 0; col0 < 80; ++col0) {
        // Columns 70 to 78 from 0 are screen columns 71 to 79. They are masked in both halves of
        // the dump, with two tildes for the attribute so that the columns of hex digits stay
        // aligned.
        const bool clock = row0 == kStatusRow - 1 && col0 >= 70 && col0 <= 78;
        // The low byte of a cell is its character, the high byte its attribute.
        const uint16_t cell = pc_.Cell(col0, row0);
        text += clock ? std::string("~")
                      : std::string(harness::Cp437Glyph(static_cast<uint8_t>(cell & 0xFF)));
        // Two hex digits and the closing zero. The shifted cell is at most FF, so the number
        // always fits.
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(cell >> 8));
        attributes += clock ? "~~" : hex;
      }
      text += '\n';
      attributes += '\n';
    }
    return text + attributes;
  }

  Pc pc_;
};

// The bar and every pull-down, opened by its hot letter, in two states whose texts
// differ wherever an item has two.
struct ShowCase {
  const char* name;
  uint8_t mode;
  char tone_digit;
  bool flipped;  // every switch the other way round
};

class MenuDumpTest : public MenusTest, public ::testing::WithParamInterface<ShowCase> {};

// Puts the program into one of the two states, opens the bar, then walks through the pull-downs
// while collecting everything in a single dump. The dump is compared only at the end, so a
// difference in one menu does not keep the others from being dumped.
TEST_P(MenuDumpTest, BarAndEveryPullDown) {
  const ShowCase& c = GetParam();
  Settings().TonoMode = c.mode;
  Settings().ToneDigit = c.tone_digit;
  // The negations differ from line to line, but each switch still has opposite values in the two
  // cases. WordMode and AutoCall are on when flipped is false, which is also how they stand after
  // the start.
  Settings().AntiNoise = c.flipped;
  Settings().UsOnSpace = !c.flipped;
  Settings().WordMode = !c.flipped;
  Settings().AutoCall = !c.flipped;
  dorv::link().WruOn = c.flipped;
  dorv::PrinterOn() = c.flipped;
  // These are states that item texts can depend on besides the settings. They are set here
  // directly, without going through the log, browse mode or the editor.
  dorv::log_entry_state().LogEntry = c.flipped ? "an entry" : "";
  program_state().BrowseActive = c.flipped;
  program_state().BlockMarked = c.flipped;
  program_state().EditorFound = c.flipped;
  std::string dump = "== bar\n";
  Press(key::F(10));
  dump += MenuRows();
  const char letters[] = "MSHBEFUIL";
  // The string_view stops at the closing zero, giving nine letters. A loop over the array itself
  // would also press a key with code 0. Both modes used here have a Send menu, so E opens one in
  // either state.
  for (const char letter : std::string_view(letters)) {
    Press(key::Char(letter));
    dump += std::string("== ") + letter + "\n" + MenuRows();
    // Esc closes just the pull-down and leaves the bar waiting for the next letter. The further
    // Esc after the loop closes the bar.
    Press(key::kEsc);
  }
  Press(key::kEsc);
  EXPECT_TRUE(StatusLineShown());
  EXPECT_TRUE(harness::DumpMatchesFile(
      dump, HARNESS_FILE_BESIDE_TEST(std::string("dumps/menus_") + c.name + ".txt")));
}

// The case name is also part of the dump's file name: dumps/menus_baudot.txt and
// dumps/menus_amtor.txt.
INSTANTIATE_TEST_SUITE_P(States, MenuDumpTest,
                         ::testing::Values(ShowCase{"baudot", dorv::kBaudot, '1', false},
                                           ShowCase{"amtor", dorv::kAmtor, '5', true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The key loops: where the selection and the marker go, and which keys beep.
struct LoopCase {
  const char* name;
  uint8_t mode;
  std::vector<uint16_t> keys;  // after F10
  uint8_t menu;                // MenuIndex afterwards
  // Items count from 1, and each menu keeps a marker of its own. A menu that was never moved in
  // therefore stands at 1.
  uint8_t item;                // MenuItem of that menu afterwards
  int beeps;
  bool pull_down_open;  // else only the bar
};

class MenuLoopTest : public MenusTest, public ::testing::WithParamInterface<LoopCase> {};

// The key loop is still running when the checks are made, since no case chooses an item or leaves
// the bar. Position, beeps and open pull-down are read from this live state.
TEST_P(MenuLoopTest, MovesAndBeeps) {
  const LoopCase& c = GetParam();
  Settings().TonoMode = c.mode;
  // Noted before F10, so a beep made by opening the bar would be counted as well.
  const std::size_t tones = pc_.tones().size();
  Press(key::F(10));
  for (const uint16_t k : c.keys) Press(k);
  EXPECT_EQ(menu_state().MenuIndex, c.menu);
  // Indexed with the expected menu, not the current one, so a wrong MenuIndex does not hide
  // whether the marker moved.
  EXPECT_EQ(menu_state().MenuItem[c.menu], c.item);
  EXPECT_EQ(BeepsSince(tones), c.beeps);
  EXPECT_TRUE(MenuBarShown());
  // The first item of an open pull-down stands on row 17 and bears the number 1. With only the bar
  // open, no " 1" is found on that row.
  const std::string row17 = pc_.Row(kStatusRow + 1);
  EXPECT_EQ(row17.find(" 1") != std::string::npos, c.pull_down_open) << row17;
  EXPECT_FALSE(menu_state().MenuBarDone);
  EXPECT_TRUE(pc_.line().SentBytes().empty()) << "nothing was chosen";
}

const uint16_t kE = key::Char('e'), kEight = key::Char('8');
// MarkerStopsAtBothEnds: Enter opens Mode at item 1, Up leaves it there, six of the eight Downs
// lead to item 7 and the last two do nothing, with no beep. DigitPastTheItemsBeeps: 8 and 0 each
// beep and the marker stays at 1. EscapedSpeedEntryKeepsThePullDown: 2 moves the marker and opens
// the field, 4 is typed there, and Esc ends only the field. RightSkipsTheBlankSendTitle: B and Esc
// leave Buffer selected on the bar, and Right then lands on Func, passing over Send.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuLoopTest,
    ::testing::Values(
        LoopCase{"RightSkipsTheBlankSendTitle",
                 dorv::kAuto,
                 {key::Char('b'), key::kEsc, key::kRight},
                 dorv::kFuncMenu,
                 1,
                 0,
                 false},
        LoopCase{"LeftSkipsItBack",
                 dorv::kAmtorL,
                 {key::Char('f'), key::kEsc, key::kLeft},
                 dorv::kBufferMenu,
                 1,
                 0,
                 false},
        LoopCase{"EWithoutSendMenuBeeps", dorv::kBitInv, {kE}, dorv::kModeMenu, 1, 1, false},
        LoopCase{"ERightAfterBufferInBaudot",
                 dorv::kBaudot,
                 {key::Char('B'), key::kRight},
                 dorv::kSendMenu,
                 1,
                 0,
                 true},
        LoopCase{"NoWrapAtEitherEnd",
                 dorv::kBaudot,
                 {key::kLeft, key::Char('l'), key::kEsc, key::kRight},
                 dorv::kLogMenu,
                 1,
                 0,
                 false},
        LoopCase{"UpAndDownOnTheBarAreIgnored",
                 dorv::kBaudot,
                 {key::kUp, key::kDown},
                 dorv::kModeMenu,
                 1,
                 0,
                 false},
        LoopCase{"OtherKeysOnTheBarBeep",
                 dorv::kBaudot,
                 {key::Char('x'), key::F(5), key::Char('3')},
                 dorv::kModeMenu,
                 1,
                 3,
                 false},
        LoopCase{"MarkerStopsAtBothEnds",
                 dorv::kBaudot,
                 {key::kEnter, key::kUp, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown,
                  key::kDown, key::kDown, key::kDown},
                 dorv::kModeMenu,
                 7,
                 0,
                 true},
        LoopCase{"DigitPastTheItemsBeeps",
                 dorv::kBaudot,
                 {key::Char('s'), kEight, key::Char('0')},
                 dorv::kSpeedMenu,
                 1,
                 2,
                 true},
        LoopCase{"RightInAPullDownOpensTheNext",
                 dorv::kBaudot,
                 {key::kEnter, key::kRight},
                 dorv::kSpeedMenu,
                 1,
                 0,
                 true},
        LoopCase{"LetterInAPullDownSwitchesMenus",
                 dorv::kBaudot,
                 {key::kEnter, key::Char('u'), key::kDown},
                 dorv::kSetUpMenu,
                 2,
                 0,
                 true},
        LoopCase{"ShortcutOutsideItsMenuBeeps",
                 dorv::kBaudot,
                 {key::kEnter, key::Alt('l'), key::kDel},
                 dorv::kModeMenu,
                 1,
                 2,
                 true},
        LoopCase{"AltEWithoutEditorBeeps",
                 dorv::kBaudot,
                 {key::Char('i'), key::Alt('e')},
                 dorv::kMiscMenu,
                 1,
                 1,
                 true},
        LoopCase{"EscapedSpeedEntryKeepsThePullDown",
                 dorv::kBaudot,
                 {key::Char('s'), key::Char('2'), key::Char('4'), key::kEsc},
                 dorv::kSpeedMenu,
                 2,
                 0,
                 true},
        // Esc leaving a pull-down, then "2": the bar refuses the digit; no F2.
        LoopCase{"EscThenTwoIsTwoKeys",
                 dorv::kBaudot,
                 {key::kEnter, key::kEsc, key::Char('2')},
                 dorv::kModeMenu,
                 1,
                 1,
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// The Send menu has more items in AMTOR than in Baudot, while its marker is remembered between
// openings. A marker left on 7 must come down to 5, the last item that Baudot has, or it would
// point below the pull-down.
TEST_F(MenusTest, SendMenuMarkerComesDownToItsLastItemOutsideAmtor) {
  Settings().TonoMode = dorv::kAmtor;
  Press({key::F(10), key::Char('e'), key::Char('7')});  // RYRYRY
  ASSERT_EQ(menu_state().MenuItem[dorv::kSendMenu], 7);
  // Gives the chosen item time to run and the menus to close before the mode is changed under
  // them.
  pc_.RunMs(3000);
  Settings().TonoMode = dorv::kBaudot;
  // No letter is needed: the bar comes up on the menu used last, which is Send, and Enter opens
  // it.
  Press({key::F(10), key::kEnter});
  EXPECT_EQ(menu_state().MenuItem[dorv::kSendMenu], 5);
  // Item 1 is on row 17, so item 5 is on row 21. The byte 10 hex is the marker, an arrowhead in
  // code page 437.
  EXPECT_EQ(Cells(kStatusRow + 5, 34, 14), " 5\x10RYRYRY     ");
}

TEST_F(MenusTest, EqualBackgroundsShowTheSelectedTitleInReverse) {
  // ConfigBlock is global and does not belong to the fixture, so the guard has to be in place
  // before the first colour is changed.
  coretest::ConfigBlockGuard guard;
  config::ConfigSettings& cfg = dorv::ConfigBlock.Settings;
  cfg.SubMenuBackground = cfg.MainMenuBackground;
  Press(key::F(10));
  // An attribute holds the background in its upper four bits and the foreground in the lower four.
  // Reverse swaps the two, which keeps the selected title visible when both backgrounds are the
  // same colour.
  const auto reverse = static_cast<uint8_t>(cfg.MenuForeground << 4 | cfg.MainMenuBackground);
  const auto normal = static_cast<uint8_t>(cfg.MainMenuBackground << 4 | cfg.MenuForeground);
  const auto hot = static_cast<uint8_t>(cfg.MainMenuBackground << 4 | cfg.MessageForeground);
  // " Mode " at screen columns 2-7, " Speed " from column 9 with its S at 10.
  for (int col0 = 1; col0 <= 6; ++col0) EXPECT_EQ(pc_.Attr(col0, 15), reverse) << col0;
  EXPECT_EQ(pc_.Attr(8, 15), normal) << "Speed, not selected";
  EXPECT_EQ(pc_.Attr(9, 15), hot) << "its hot letter";
}

// Each item chosen from the keyboard, with what reaches the line.
struct ChoiceCase {
  // A case first presses its keys, then types its text if it has one. Keys that must come after an
  // Enter, as in a second field, therefore go into the key list together with that Enter.
  const char* name;
  uint8_t mode;
  char tone_digit;
  std::vector<uint16_t> keys;  // after F10
  std::string typed;           // then typed into the field, ended with Enter
  // Looked for anywhere in what was sent. An empty string is stricter: then nothing at all may
  // have been sent.
  std::string sent;            // the bytes on the line hold these
  int beeps;
  // Cases that leave this out run as receiving. Those that set it choose items whose command is
  // expected while the transmitter is already on.
  bool sending = false;  // the transmitter keyed
};

class MenuChoiceTest : public MenusTest, public ::testing::WithParamInterface<ChoiceCase> {};

// Follows a choice from F10 to the line. The final checks also need the menus to have closed by
// themselves, since no Esc is pressed here for them.
TEST_P(MenuChoiceTest, ReachesTheLine) {
  const ChoiceCase& c = GetParam();
  Settings().TonoMode = c.mode;
  Settings().ToneDigit = c.tone_digit;
  // Set directly in the link's state, so no keying command goes out that could be mistaken for the
  // item's own bytes.
  dorv::link().Receiving = !c.sending;
  const std::size_t tones = pc_.tones().size();
  Press(key::F(10));
  for (const uint16_t k : c.keys) Press(k);
  // With no text there is no Enter either. An extra Enter would reach the main loop after the
  // menus have closed.
  if (!c.typed.empty()) {
    TypeText(c.typed);
    Press(key::kEnter);
  }
  // Sending goes on after the menus have closed, so the line is read only after a pause that lets
  // longer texts get out.
  pc_.RunMs(3000);
  const std::string sent = pc_.line().SentBytes();
  EXPECT_NE(sent.find(c.sent), std::string::npos) << sent;
  // Searching for an empty string always succeeds, so the check above proves nothing in this case
  // and the whole output is compared.
  if (c.sent.empty()) {
    EXPECT_EQ(sent, "");
  }
  EXPECT_EQ(BeepsSince(tones), c.beeps);
  EXPECT_TRUE(StatusLineShown()) << "the menus have closed";
}

// The tone cases show the rule for T: items 3 and 4 of the Shift menu stay in the present group of
// tones, so digit 1 with item 4 gives T2 and digit 5 with item 3 gives T4. Item 6 changes the
// group by three: 2 becomes 5, and 6 becomes 3. In SpeedRefusedThenAccepted, 45 gets the one beep,
// and 075 is then typed afresh. Literals such as "\x1b" "B" are split because B and F are hex
// digits and would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Items, MenuChoiceTest,
    ::testing::Values(
        ChoiceCase{
            "ModeByDigit", dorv::kBaudot, '1', {key::kEnter, key::Char('4')}, "", "\x1bM4", 0},
        ChoiceCase{"QuickBrownFoxInAmtor",
                   dorv::kAmtor,
                   '1',
                   {key::Char('e'), key::Char('6')},
                   "",
                   "\x1bQ",
                   0,
                   true},
        ChoiceCase{"ModeByMarker",
                   dorv::kBaudot,
                   '1',
                   {key::kEnter, key::kDown, key::kEnter},
                   "",
                   "\x1bM1",
                   0},
        ChoiceCase{"AutoSpeed", dorv::kBaudot, '1', {key::Char('s'), key::kEnter}, "", "\x1bSA", 0},
        ChoiceCase{"SetSpeed",
                   dorv::kBaudot,
                   '1',
                   {key::Char('s'), key::Char('2')},
                   "45.5",
                   "\x1bS45.5",
                   0},
        ChoiceCase{"SpeedRefusedThenAccepted",
                   dorv::kBaudot,
                   '1',
                   {key::Char('s'), key::Char('2'), key::Char('4'), key::Char('5'), key::kEnter},
                   "075",
                   "\x1bS075",
                   1},
        ChoiceCase{
            "InvertRx", dorv::kBaudot, '1', {key::Char('h'), key::Char('1')}, "", "\x1bO1", 0},
        ChoiceCase{
            "InvertTx", dorv::kBaudot, '1', {key::Char('h'), key::Char('2')}, "", "\x1bO2", 0},
        ChoiceCase{"ShiftKeepsLowTones",
                   dorv::kBaudot,
                   '1',
                   {key::Char('h'), key::Char('4')},
                   "",
                   "\x1bT2",
                   0},
        ChoiceCase{"ShiftKeepsHighTones",
                   dorv::kBaudot,
                   '5',
                   {key::Char('h'), key::Char('3')},
                   "",
                   "\x1bT4",
                   0},
        ChoiceCase{"LowToHighTones",
                   dorv::kBaudot,
                   '2',
                   {key::Char('h'), key::Char('6')},
                   "",
                   "\x1bT5",
                   0},
        ChoiceCase{"HighToLowTones",
                   dorv::kBaudot,
                   '6',
                   {key::Char('h'), key::Char('6')},
                   "",
                   "\x1bT3",
                   0},
        ChoiceCase{"ClearTxBecomesAltF9",
                   dorv::kBaudot,
                   '1',
                   {key::Char('b'), key::Char('4')},
                   "",
                   "\x18",
                   0},
        // Nothing received: the save writes no file, and beeps at nothing.
        ChoiceCase{"SaveBufferOfAnEmptyRing",
                   dorv::kBaudot,
                   '1',
                   {key::Char('b'), key::Char('2'), key::kEnter},
                   "",
                   "",
                   0},
        ChoiceCase{"Cq",
                   dorv::kBaudot,
                   '1',
                   {key::Char('e'), key::Char('2')},
                   "",
                   "     \r\nCQ CQ CQ DE DL1ABC DL1ABC DL1ABC ",
                   0},
        ChoiceCase{"RyTestOutsideAmtor",
                   dorv::kBaudot,
                   '1',
                   {key::Char('e'), key::Char('5')},
                   "",
                   "\x1bY",
                   0,
                   true},
        ChoiceCase{"AutoCqOpensWithFec",
                   dorv::kAmtor,
                   '1',
                   {key::Char('e'), key::Char('4')},
                   "",
                   "\x1b"
                   "B",
                   0,
                   true},
        ChoiceCase{
            "DiddleInBaudot", dorv::kBaudot, '1', {key::Char('f'), key::Char('2')}, "", "\x1b/", 0},
        ChoiceCase{
            "NoDiddleInAscii", dorv::kAscii, '1', {key::Char('f'), key::Char('2')}, "", "", 0},
        ChoiceCase{"AmtorDelayBecomesAltF10",
                   dorv::kBaudot,
                   '1',
                   {key::Char('f'), key::Char('7')},
                   "",
                   "\x1bV",
                   0},
        ChoiceCase{"SelcalOnCode",
                   dorv::kBaudot,
                   '1',
                   {key::Char('u'), key::Char('1')},
                   "abc",
                   "\x1bJCABC\x1b",
                   0},
        ChoiceCase{"SelFecCode",
                   dorv::kBaudot,
                   '1',
                   {key::Char('u'), key::Char('3'), key::kDel},
                   "qrst",
                   "\x1b"
                   "FQRST",
                   0},
        ChoiceCase{"ArqCodeAlsoSendsTheCall",
                   dorv::kBaudot,
                   '1',
                   {key::Char('u'), key::Char('5'), key::kDel},
                   "wxyz",
                   "\x1bHWXYZ\x1bJEDL1ABC\x1b",
                   0},
        ChoiceCase{"StationCallSendsOnlyItsArqCode",
                   dorv::kBaudot,
                   '1',
                   {key::Char('u'), key::Char('4'), key::kDel, key::Char('g'), key::Char('3'),
                    key::Char('x'), key::Char('y'), key::Char('z'), key::kEnter, key::kEnter},
                   "",
                   "\x1bHGXYZ",
                   0},
        ChoiceCase{"HelpOpensAndEscClosesIt",
                   dorv::kBaudot,
                   '1',
                   {key::Char('i'), key::Char('2'), key::kEsc},
                   "",
                   "",
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

// The station call field is followed by a second field for the ARQ code, filled in from the new
// call: PA3XYZ gives PXYZ, its first letter and last three. Both values are stored as soon as the
// first Enter is pressed, so leaving by Esc does not take them back.
TEST_F(MenusTest, StationCallThenEscapeFromItsArqCodeKeepsBoth) {
  // Del empties the field, which opens holding the old call.
  Press({key::F(10), key::Char('u'), key::Char('4'), key::kDel});
  TypeText("pa3xyz");
  Press(key::kEnter);
  EXPECT_NE(pc_.Row(25).find("Enter ARQ code: PXYZ"), std::string::npos) << pc_.Row(25);
  // This Esc goes back one field, not out of the menu. The next one leaves the call field, and two
  // more close the pull-down and the bar.
  Press(key::kEsc);
  EXPECT_NE(pc_.Row(25).find("Enter Station Call: PA3XYZ"), std::string::npos) << pc_.Row(25);
  EXPECT_EQ(Settings().StationCall.view(), "PA3XYZ");
  EXPECT_EQ(Settings().ArqCode.view(), "PXYZ");
  Press(key::kEsc);
  EXPECT_TRUE(MenuBarShown()) << "the pull-down stays open";
  Press(key::kEsc);
  Press(key::kEsc);
  // Waits so that a command sent late would still be noticed.
  pc_.RunMs(1000);
  EXPECT_EQ(pc_.line().SentBytes(), "") << "nothing was chosen";
}

// Both switches are on after the start, so choosing each item once turns it off. The choice closes
// the menus, which is why the second one begins with F10 again.
TEST_F(MenusTest, WordModeAndAutoCallSwitchWithoutALineByte) {
  Press({key::F(10), key::Char('f'), key::Char('6')});
  EXPECT_FALSE(Settings().WordMode);
  Press({key::F(10), key::Char('l'), key::Char('6')});
  EXPECT_FALSE(Settings().AutoCall);
  // With AutoCall off the field for the other station's call shows its plain label. The byte 1A
  // hex is an arrow in code page 437, and the field after it is twelve cells wide.
  EXPECT_EQ(Cells(kStatusRow, 35, 15), "F1\x1AHis Call    ");
  EXPECT_EQ(pc_.line().SentBytes(), "");
}

// No log file was put on the drive, so the viewer's own error message is the sign that it was
// started.
TEST_F(MenusTest, LogDisplayOpensTheViewer) {
  Press({key::F(10), key::Char('l'), key::Char('3')});
  EXPECT_TRUE(pc_.ScreenContains("ERROR: Unable to open file DORV.LOG")) << pc_.ScreenText();
}

// Alt-Q is pressed inside the Misc pull-down, where it counts as that item's shortcut. RunToEnd
// then shows that Y really ends the program and does not just close the question.
TEST_F(MenusTest, QuitItemOpensTheExitConfirmation) {
  Press({key::F(10), key::Char('i'), key::Alt('q')});
  EXPECT_TRUE(pc_.ScreenContains("Exit Program"));
  Press(key::Char('y'));
  EXPECT_TRUE(pc_.RunToEnd(5'000'000));
}

TEST_F(MenusTest, SaveSetUpWritesTheFileOnlyAfterYes) {
  Press({key::F(10), key::Char('u'), key::Char('4'), key::kDel});
  TypeText("g3abc");
  Press(key::kEnter);
  // Accepting the code completes the choice, which also sends it to the unit. The pause after it
  // lets that finish before the menus are opened again.
  Press(key::kEnter);  // the derived ARQ code as it is
  pc_.RunMs(2000);
  Press({key::F(10), key::Char('u'), key::Char('7'), key::Char('n')});
  // The new call is only in memory so far. After No, the file must still equal the original byte
  // for byte.
  EXPECT_EQ(pc_.ReadFile("DORV777.CFG"), coretest::StationCfg());
  Press({key::F(10), key::Char('u'), key::Char('7'), key::kEsc});
  EXPECT_TRUE(MenuBarShown()) << "Esc keeps the pull-down";
  // After Esc at the question the pull-down is still open, so two more are needed before F10 can
  // start from the main loop again.
  Press({key::kEsc, key::kEsc});
  Press({key::F(10), key::Char('u'), key::Char('7'), key::Char('y')});
  // The whole room of each field is written, so the old call's sixth letter stays
  // behind the new call's length.
  const std::string file = pc_.ReadFile("DORV777.CFG");
  ASSERT_EQ(file.size(), 63u);
  // Texts are stored with a length byte in front: 5 and G3ABC at offset 2, then 4 and GABC at
  // offset 52. The ARQ code ends at 56, so the switches begin at 57 and take the last six bytes.
  EXPECT_EQ(file.substr(2, 6), "\x05G3ABC");
  EXPECT_EQ(file.substr(52, 5), "\x04GABC");
  EXPECT_EQ(file.substr(57), coretest::StationCfg().substr(57)) << "the switches as they were";
}

// The pumps run behind an open pull-down: received text is shown and the clock goes on;
// a call captured meanwhile shows once the status line is back.
TEST_F(MenusTest, ReceivedTextAndTheClockGoOnBehindAnOpenPullDown) {
  Press({key::F(10), key::kEnter});
  const std::string clock_before = Cells(kStatusRow, 71, 8);
  pc_.line().Inject("CQ CQ DE K1XYZ K1XYZ K\n");
  // Long enough for the whole line to arrive and for the clock's seconds to change.
  pc_.RunMs(2000);
  EXPECT_TRUE(pc_.ScreenContains("CQ CQ DE K1XYZ K1XYZ K"));
  EXPECT_NE(Cells(kStatusRow, 71, 8), clock_before);
  EXPECT_EQ(Cells(kStatusRow + 1, 3, 6),
            "1\x10"
            "Auto")
      << "the pull-down is still there";
  // The first Esc closes the pull-down and the second the bar, which brings back the status line
  // with the call K1XYZ taken from the received text.
  Press({key::kEsc, key::kEsc});
  EXPECT_EQ(Cells(kStatusRow, 35, 15),
            "F1\x1A"
            "K1XYZ       ");
}

// A click let go in the same moment as a key is pressed: both count, the click first.
TEST_F(MenusTest, ClickAndKeyTogetherBothArrive) {
  Press(key::F(10));
  pc_.MouseButtons(1);
  pc_.RunMs(50);
  // No time passes between the release and the key, so the program finds both waiting at once. If
  // the click were lost, only the bar would be open; if Right were lost, the pull-down would be
  // that of Mode.
  pc_.MouseButtons(0);
  pc_.Key(key::kRight);
  pc_.RunMs(300);
  EXPECT_EQ(menu_state().MenuIndex, dorv::kSpeedMenu);
  EXPECT_EQ(Cells(kStatusRow + 1, 10, 6),
            "1\x10"
            "Auto")
      << "the click opened a pull-down";
}

TEST_F(MenusTest, MouseBothButtonsOpenTheBarAndALeftClickChooses) {
  pc_.MouseButtons(1);
  pc_.RunMs(50);
  // The left button goes down first and the right one joins it, as real hands do. The pair must
  // open the bar, without the first button acting as a click of its own.
  pc_.MouseButtons(3);
  pc_.RunMs(50);
  pc_.MouseButtons(0);
  pc_.RunMs(100);
  ASSERT_TRUE(MenuBarShown());
  pc_.MouseMove(200, 0);  // two Right codes at the menus' threshold: Speed, sHift
  pc_.RunMs(200);
  EXPECT_EQ(menu_state().MenuIndex, dorv::kShiftMenu) << "at once, not after an idle sleep";
  // In the menus a left click stands for Enter: this one opens the Shift pull-down and the later
  // one chooses its marked item. The bytes sent are the same as for the keys H and 2.
  pc_.MouseButtons(1);
  pc_.RunMs(50);
  pc_.MouseButtons(0);
  pc_.RunMs(100);
  pc_.MouseMove(0, 30);  // Down: item 2
  pc_.RunMs(100);
  pc_.MouseButtons(1);
  pc_.RunMs(50);
  pc_.MouseButtons(0);
  pc_.RunMs(1000);
  EXPECT_EQ(pc_.line().SentBytes(), "\x1bO2");
  EXPECT_TRUE(StatusLineShown());
}

}  // namespace
