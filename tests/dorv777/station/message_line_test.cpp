// The message line on row 25 and the frame's bottom edge.
#include "dorv777/station/message_line.h"

#include <gtest/gtest.h>

#include <string>

#include "dorv777/station/config_block_data.h"
#include "pc/rt/console.h"
#include "screen/screen.h"
#include "tests/dorv777/program_under_test.h"
#include "tests/dorv777/station/bottom_row.h"

namespace {

// Each test gets its own Pc, but the state of the modules lies outside the fixture, so every test
// begins with ResetEveryModule and InitScreen before it draws.
class MessageLineTest : public ::testing::Test {
 protected:
  harness::Pc pc_;
};

TEST_F(MessageLineTest, MessageIsCentredOnRow25AndHideMessagePutsTheRowBack) {
  dorv777_test::ResetEveryModule();
  screen::InitScreen();
  bottom_row::DrawMarked();
  // Taken with the marks already drawn, so the comparison after HideMessage also shows that both
  // ends of the row came back.
  const std::string before = pc_.Row(25);
  const std::string text(30, 'M');

  dorv::ShowMessage(text);
  // Column 39 - 30 div 2 = 24: a blank, the text, a blank; the edge around them stays.
  const std::string row = pc_.ScreenBytes().substr(24 * 80, 80);
  // Offsets count from 0, so 22 is column 23: one edge character, the blank at column 24, 30
  // characters of text at 25 to 54, a blank at 55 and the edge again, 34 in all. ScreenBytes has
  // one byte for each cell, so columns can be cut out by number.
  EXPECT_EQ(row.substr(22, 34), "\xCD " + text + " \xCD") << pc_.Row(25);
  const config::ConfigSettings& cfg = dorv::ConfigBlock.Settings;
  EXPECT_EQ(pc_.Attr(30, 24), cfg.OverallBackground << 4 | cfg.MessageForeground);
  EXPECT_EQ(screen::screen_state().RowSaveIndex, 2) << "the row stays saved until HideMessage";
  EXPECT_EQ(screen::screen_state().CursorIndex, 2);
  EXPECT_EQ(screen::screen_state().WindowIndex, 2);

  dorv::HideMessage();
  EXPECT_EQ(pc_.Row(25), before);
  EXPECT_EQ(screen::screen_state().RowSaveIndex, 1);
}

TEST_F(MessageLineTest, OverlongMessageStaysOnItsRowWithoutScrolling) {
  dorv777_test::ResetEveryModule();
  screen::InitScreen();
  pc::rt::GotoXY(1, 24);
  pc::rt::Write("row 24");
  // Column 39 - 77 div 2 = 1 is where the leading blank goes. Text and closing blank then end at
  // column 79, so column 80 is not written; a character there on the last row could scroll the
  // screen and move row 24 up.
  dorv::ShowMessage(std::string(80, 'L'));
  EXPECT_EQ(pc_.Row(24).substr(0, 6), "row 24");
  // Cut to 77 characters: a blank at column 1, the text up to column 78, a blank at 79.
  EXPECT_EQ(pc_.Row(25), " " + std::string(77, 'L') + "  ");
  dorv::HideMessage();
}

TEST_F(MessageLineTest, BottomEdgeIsTheFrameBarInItsColours) {
  dorv777_test::ResetEveryModule();
  screen::InitScreen();
  dorv::RedrawBottomEdge();
  std::string bar;
  // Row gives the bar as a multi-byte character, so the expected row is put together piece by
  // piece instead of with a repeat count of one char.
  for (int i = 0; i < 78; ++i) bar += "═";
  EXPECT_EQ(pc_.Row(25), " " + bar + " ");
  const config::ConfigSettings& cfg = dorv::ConfigBlock.Settings;
  // Attr counts from 0: this is column 2 of row 25, the first cell of the bar.
  EXPECT_EQ(pc_.Attr(1, 24), cfg.OverallBackground << 4 | cfg.MainMenuBackground);
}

// --- EditLine

}  // namespace
