// Browse mode on the program's main screen: the frozen view, scrolling, the cursor and
// the block marks, driven key by key on the test's own machine.
#include "dorv777/traffic/browse.h"

#include <gtest/gtest.h>

#include <string>

#include "dorv777/control/mode_control.h"
#include "dorv777/link/serial_port.h"
#include "dorv777/main_screen.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/traffic/receive_window.h"
#include "screen/key_codes.h"
#include "tests/dorv777/link/link_test_support.h"

namespace {

using dorv::browse_state;
using dorv::BrowseKey;
using dorv::kNoMark;

// "LINE 01\n" ... "LINE nn\n".
std::string NumberedLines(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) {
    text += "LINE ";
    text += static_cast<char>('0' + i / 10);
    text += static_cast<char>('0' + i % 10);
    text += '\n';
  }
  return text;
}

uint8_t Attr(uint8_t fg, uint8_t bg) {
  return static_cast<uint8_t>((bg & 7) << 4 | fg);
}

class BrowseTest : public ::testing::Test {
 protected:
  // The program's start: the port open and the main screen drawn.
  void SetUp() override {
    linktest::ResetModules();
    screen::InitScreen();
    dorv::InitMouse();
    dorv::OpenTonoPort(1, 1200, 2, 8, 1);
    dorv::SetDtr(true);
    dorv::SetRxInterrupt(true);
    dorv::SetRts(true);
    dorv::DrawMainScreen();
  }
  void Arrive(std::string_view bytes) {
    pc_.line().Inject(bytes);
    pc_.Run((bytes.size() + 4) * 8'334);
  }
  void ReceiveAndShow(std::string_view bytes) {
    Arrive(bytes);
    ShowWhatArrived();
  }
  static void ShowWhatArrived() {
    while (dorv::RxAvailable()) dorv::ShowReceivedChar();
  }
  void Keys(std::initializer_list<uint8_t> codes) {
    for (const uint8_t c : codes) BrowseKey(c);
  }
  // The receive window's rows 2-15 as text.
  std::string View() const {
    std::string rows;
    for (int row = 2; row <= 15; ++row) rows += pc_.Row(row) + "\n";
    return rows;
  }
  // Window row (1-14) of the receive window, its 78 columns.
  std::string ViewRow(int row) const { return pc_.ScreenBytes().substr(row * 80 + 1, 78); }
  uint8_t ViewAttr(int x, int y) const { return pc_.Attr(x, y); }
  std::string ViewAttributes() const {
    const std::string all = pc_.ScreenAttributes();
    return all.substr(161, 14 * 161);
  }
  // Characters of the status row from screen column col, as code page 437 bytes.
  std::string StatusCells(int col, int count) const {
    return pc_.ScreenBytes().substr(15 * 80 + col - 1, count);
  }
  static uint8_t CursorAttr() {
    return Attr(dorv::Cfg().MenuForeground, dorv::Cfg().MainMenuBackground);
  }
  static uint8_t MarkedAttr() {
    return Attr(dorv::Cfg().OverallBackground, dorv::Cfg().RxTextForeground);
  }
  static uint8_t NormalAttr() {
    return Attr(dorv::Cfg().RxTextForeground, dorv::Cfg().OverallBackground);
  }
  harness::Pc pc_;
};

TEST_F(BrowseTest, PgUpFreezesTheViewAndEndRestoresItBeforeWhatArrivedMeanwhile) {
  ReceiveAndShow(NumberedLines(1, 40));
  ReceiveAndShow("PARTIAL");
  const std::string window = View();
  const std::string attributes = ViewAttributes();

  BrowseKey(screen::kKeyPgUp);
  EXPECT_TRUE(dorv::BrowseActive());
  EXPECT_EQ(View(), window) << "the view is what the receive window showed";
  EXPECT_EQ(StatusCells(71, 8), "<BROWSE>");
  const uint8_t frame = pc_.Attr(70, 15), word = pc_.Attr(71, 15);
  EXPECT_EQ(frame, word | 0x80) << "the frame blinks, the word does not";
  EXPECT_EQ(pc_.Attr(1, 14), CursorAttr()) << "cursor at column 1 of row 14";

  // Reception goes on into the ring and stays out of the frozen view and clock.
  const std::string clock_cells = StatusCells(71, 9);
  Arrive(" MORE\nNEWER LINE\n");
  for (int i = 0; i < 40; ++i) dorv::ShowReceivedChar();
  pc_.RunMs(2000);
  dorv::ShowClock(true);
  EXPECT_TRUE(dorv::RxAvailable());
  EXPECT_EQ(StatusCells(71, 9), clock_cells);

  BrowseKey(screen::kKeyPgUp);
  EXPECT_SCREEN_DUMP(pc_, "dumps/browse_paged_back.txt");
  BrowseKey(screen::kKeyPgUp);
  EXPECT_EQ(ViewRow(1).substr(0, 7), "LINE 02");
  EXPECT_EQ(ViewRow(14).substr(0, 7), "LINE 15");

  BrowseKey(screen::kKeyEnd);
  EXPECT_FALSE(dorv::BrowseActive());
  EXPECT_EQ(View(), window) << "End puts back the window exactly";
  EXPECT_EQ(ViewAttributes(), attributes);
  EXPECT_NE(StatusCells(71, 8), "<BROWSE>") << "the clock is drawn over the indicator";
  ShowWhatArrived();
  EXPECT_EQ(ViewRow(12).substr(0, 13), "PARTIAL MORE ");
  EXPECT_EQ(ViewRow(13).substr(0, 11), "NEWER LINE ");
  EXPECT_EQ(ViewRow(14), std::string(78, ' '));
}

TEST_F(BrowseTest, CursorStopsAtTheEdgesAndScrollsOnlyWhereThereIsText) {
  ReceiveAndShow(NumberedLines(1, 30));
  BrowseKey(screen::kKeyPgUp);
  const std::string entered = View();

  // Down at row 14 with nothing newer, Left at column 1: nothing moves.
  Keys({screen::kKeyDown, screen::kKeyLeft, screen::kKeyCtrlLeft});
  EXPECT_EQ(View(), entered);
  EXPECT_EQ(browse_state().BrowseCursorX, 1);
  EXPECT_EQ(browse_state().BrowseCursorY, 14);

  // Right to the last column and no further; the cursor leaves no trace.
  BrowseKey(screen::kKeyCtrlRight);
  EXPECT_EQ(browse_state().BrowseCursorX, 78);
  BrowseKey(screen::kKeyRight);
  EXPECT_EQ(browse_state().BrowseCursorX, 78);
  EXPECT_EQ(pc_.Attr(78, 14), CursorAttr());
  EXPECT_EQ(pc_.Attr(1, 14), NormalAttr());

  // Up to row 1, then one more scrolls back one line.
  for (int i = 0; i < 13; ++i) BrowseKey(screen::kKeyUp);
  EXPECT_EQ(browse_state().BrowseCursorY, 1);
  EXPECT_EQ(View(), entered) << "moving the cursor does not scroll";
  const std::string top_before = ViewRow(1);
  BrowseKey(screen::kKeyUp);
  EXPECT_EQ(ViewRow(2), top_before);
  EXPECT_EQ(browse_state().BrowseCursorY, 1);

  // PgDn comes forward again, as far as the empty line after the last line end.
  BrowseKey(screen::kKeyPgDn);
  EXPECT_EQ(View(), entered);
  EXPECT_FALSE(browse_state().BrowseCanForward);
  BrowseKey(screen::kKeyPgDn);
  EXPECT_EQ(View(), entered);
  EXPECT_EQ(browse_state().BrowseCursorY, 14) << "PgDn with nothing newer goes to row 14";
}

// The oldest text: a ring that has wrapped, scrolled back until it cannot go further.
TEST_F(BrowseTest, UpAtTheOldestTextDoesNothing) {
  std::string text;
  for (int i = 0; i < 500; ++i) {
    std::string line = "OLD " + std::to_string(i);
    line.resize(77, '.');
    text += line + "\n";
  }
  ReceiveAndShow(text);
  ASSERT_TRUE(dorv::serial_port().RxWrapped);
  BrowseKey(screen::kKeyPgUp);
  int pages = 0;
  while (browse_state().BrowseCanBack && pages < 1000) {
    BrowseKey(screen::kKeyPgUp);
    ++pages;
  }
  ASSERT_FALSE(browse_state().BrowseCanBack);
  const std::string oldest = View();
  EXPECT_EQ(ViewRow(1).substr(0, 4), "OLD ") << "the top line is received text, whole";
  for (int i = 0; i < 16; ++i) BrowseKey(screen::kKeyUp);
  EXPECT_EQ(View(), oldest);
  EXPECT_EQ(browse_state().BrowseCursorY, 1);
}

TEST_F(BrowseTest, MarksShowAndEscRemovesTheOneUnderTheCursorOrBoth) {
  ReceiveAndShow(NumberedLines(1, 20));
  ReceiveAndShow("ABCDEFGH");
  BrowseKey(screen::kKeyPgUp);
  // A mark beyond the end of the line goes on its last character.
  Keys({screen::kKeyCtrlRight, screen::kKeyIns});
  EXPECT_EQ(browse_state().BrowseCursorX, 8);
  EXPECT_EQ(dorv::RingChar(browse_state().BlockMark1), 'H');
  // A second mark two lines up; a third Ins does nothing.
  Keys({screen::kKeyUp, screen::kKeyUp, screen::kKeyLeft, screen::kKeyIns, screen::kKeyIns});
  EXPECT_EQ(dorv::RingChar(browse_state().BlockMark2), '9');  // "LINE 19", column 7
  EXPECT_TRUE(dorv::BothMarksSet());
  // Marks keep the cursor's colours when the cursor moves on.
  BrowseKey(screen::kKeyDown);
  EXPECT_EQ(pc_.Attr(8, 14), CursorAttr());
  EXPECT_EQ(pc_.Attr(7, 12), CursorAttr());

  // Esc on a mark removes that mark alone; elsewhere both go and show normal.
  Keys({screen::kKeyUp, screen::kKeyEsc});
  EXPECT_EQ(browse_state().BlockMark2, kNoMark);
  EXPECT_NE(browse_state().BlockMark1, kNoMark);
  BrowseKey(screen::kKeyDown);
  EXPECT_EQ(pc_.Attr(7, 12), NormalAttr()) << "the removed mark shows normal under the cursor";
  BrowseKey(screen::kKeyEsc);
  EXPECT_FALSE(dorv::BothMarksSet());
  EXPECT_EQ(browse_state().BlockMark1, kNoMark);
  EXPECT_EQ(pc_.Attr(8, 14), NormalAttr());
}

TEST_F(BrowseTest, AMarkScrolledOutAndBackShowsReversed) {
  ReceiveAndShow(NumberedLines(1, 40));
  BrowseKey(screen::kKeyPgUp);
  for (int i = 0; i < 13; ++i) BrowseKey(screen::kKeyUp);
  BrowseKey(screen::kKeyIns);  // "L" of "LINE 28" on the top row
  // Two pages back the marked line has left the view; a page forward draws it again.
  Keys({screen::kKeyPgUp, screen::kKeyPgUp, screen::kKeyPgDn});
  EXPECT_EQ(ViewRow(14).substr(0, 7), "LINE 28");
  EXPECT_EQ(pc_.Attr(1, 14), MarkedAttr()) << "the mark drawn in reverse";
  EXPECT_EQ(pc_.Attr(2, 14), NormalAttr());
}

TEST_F(BrowseTest, ClearingTheReceiveBufferRestartsBrowseFromTheClearedWindow) {
  ReceiveAndShow(NumberedLines(1, 20));
  Keys({screen::kKeyPgUp, screen::kKeyUp, screen::kKeyIns});
  ASSERT_NE(browse_state().BlockMark1, kNoMark);
  dorv::ClearRxBuffer();
  EXPECT_TRUE(dorv::BrowseActive());
  EXPECT_EQ(browse_state().BlockMark1, kNoMark);
  EXPECT_EQ(StatusCells(71, 8), "<BROWSE>");
  Arrive("AFTER\n");  // waits in the ring
  BrowseKey(screen::kKeyEnd);
  for (int row = 1; row <= 14; ++row) EXPECT_EQ(ViewRow(row), std::string(78, ' ')) << row;
  ShowWhatArrived();
  EXPECT_EQ(ViewRow(13).substr(0, 6), "AFTER ");
}

TEST_F(BrowseTest, KeysDoNothingWhileBrowseModeIsOff) {
  ReceiveAndShow(NumberedLines(1, 20));
  const std::string screen_before = pc_.ScreenText();
  Keys({screen::kKeyUp, screen::kKeyDown, screen::kKeyPgDn, screen::kKeyEnd, screen::kKeyIns,
        screen::kKeyEsc, screen::kKeyCtrlLeft});
  EXPECT_FALSE(dorv::BrowseActive());
  EXPECT_EQ(pc_.ScreenText(), screen_before);
  EXPECT_EQ(browse_state().BlockMark1, kNoMark);
}

}  // namespace
