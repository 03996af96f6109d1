// The status line and its fields, drawn from the test thread.
#include "dorv777/status/status_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dorv777/link/tono_commands.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/contact.h"
#include "dorv777/station/log_entry.h"
#include "dorv777/station/menu_state.h"
#include "dorv777/station/printer_switch.h"
#include "dorv777/station/settings.h"
#include "pc/rt/console.h"
#include "tests/dorv777/program_under_test.h"

namespace {

// Draws the status line on a simulated PC and compares the screen cells with the expected text and
// colours. A test sets the shared module state, such as the link, contact, settings or log entry,
// calls the draw routine for one field or the whole row, and reads the result back through Field
// or Status. Those helpers turn window and screen columns into positions in the raw screen bytes.
// Since the state is global, the fixture resets all modules before each test.
class StatusLineTest : public ::testing::Test {
 protected:
  StatusLineTest() {
    // The pc_ member is built before this body runs, so a machine already exists for InitScreen.
    // The reset comes first so that no earlier test's settings reach the screen.
    dorv777_test::ResetEveryModule();
    screen::InitScreen();
  }
  // Raw characters of the status row, screen columns from..from+length-1.
  std::string Status(int from, std::size_t length) const {
    // Fifteen full rows of 80 lie above the status row, and columns count from 1: column 2 is byte
    // 15 * 80 + 1 = 1201.
    return pc_.ScreenBytes().substr(static_cast<std::size_t>(15 * 80 + from - 1), length);
  }
  // Window column c of the status line is screen column c + 1.
  std::string Field(int window_column, std::size_t length) const {
    return Status(window_column + 1, length);
  }
  harness::Pc pc_;
};

// Separate strings end each hex escape cleanly; in a single literal "\x1AED" the E and D would be
// read as further hex digits.
const std::string kArrow = "\x1A";
const std::string kDouble = "\xBA";
const std::string kSingle = "\xB3";

TEST_F(StatusLineTest, DrawsSeparatorsAndAllFieldsInTheMenuBarColours) {
  dorv::DrawStatusLine();
  const std::string expected = " TB" + kArrow + "Hold " + kDouble + " BAUDOT  " + kDouble +
                               " --- " + kSingle + " --- " + kDouble + " F1" + kArrow +
                               "His Call(a)  " + kSingle + " F3" + kArrow + "His Name     " +
                               kDouble + " ";
  // The 69 cells are screen columns 2 to 70, the window's whole width; the clock begins at column
  // 71.
  EXPECT_EQ(Status(2, 69), expected);
  const config::ConfigSettings& cfg = dorv::ConfigBlock.Settings;
  const uint8_t colours = static_cast<uint8_t>(cfg.MainMenuBackground << 4 | cfg.MenuForeground);
  // Attr columns count from 0, so 1 and 69 are the first and last cells of the window.
  for (int col0 : {1, 9, 40, 69}) EXPECT_EQ(pc_.Attr(col0, 15), colours) << "column " << col0 + 1;
  EXPECT_EQ(pc_.Attr(70, 15), 0x07) << "the clock's columns are left alone";
  EXPECT_EQ(screen::screen_state().CursorIndex, 2);
  EXPECT_EQ(screen::screen_state().WindowIndex, 2);
  EXPECT_EQ(screen::screen_state().ColourIndex, 2);
}

TEST_F(StatusLineTest, CallAndNameFieldsArePaddedToTwelveCharacters) {
  struct Case {
    const char* call;
    bool auto_call;
    const char* name;
    std::string call_field, name_field;
  };
  // Twelve characters is the full width: VK2/DL1ABC/P fills it exactly and K1A gets nine blanks.
  // The (a) mark appears only with an empty call while AutoCall is on.
  const std::vector<Case> cases = {
      {"", true, "", "F1" + kArrow + "His Call(a) ", "F3" + kArrow + "His Name    "},
      {"", false, "", "F1" + kArrow + "His Call    ", "F3" + kArrow + "His Name    "},
      {"VK2/DL1ABC/P", true, "MAXIMILIANUS", "F1" + kArrow + "VK2/DL1ABC/P",
       "F3" + kArrow + "MAXIMILIANUS"},
      {"K1A", true, "ED", "F1" + kArrow + "K1A         ", "F3" + kArrow + "ED          "},
  };
  // In this order each field also has to blank out what the longer one before it left.
  for (const Case& c : cases) {
    dorv::contact().HisCall = c.call;
    dorv::contact().HisName = c.name;
    dorv::Settings().AutoCall = c.auto_call;
    dorv::ShowHisCallField();
    dorv::ShowHisNameField();
    EXPECT_EQ(Field(34, 15), c.call_field) << c.call;
    // DrawStatusLine is not called in this test, so the separator's cell is blank too and any
    // overrun of the field would show.
    EXPECT_EQ(Field(49, 3), " " + std::string(1, ' ') + " ") << "nothing beyond the call field";
    EXPECT_EQ(Field(52, 15), c.name_field) << c.name;
  }
}

TEST_F(StatusLineTest, TypeAheadFieldFollowsTheLinkStateAndClearsStatusDirty) {
  dorv::link().Receiving = false;
  // Set beforehand, because the field routine itself must clear the flag once it has drawn.
  dorv::link().StatusDirty = true;
  dorv::ShowTypeAheadField();
  EXPECT_EQ(Field(2, 7), "TB" + kArrow + "Xfer");
  EXPECT_FALSE(dorv::link().StatusDirty);
  dorv::link().Receiving = true;
  dorv::ShowTypeAheadField();
  EXPECT_EQ(Field(2, 7), "TB" + kArrow + "Hold");
}

TEST_F(StatusLineTest, LogAndPrinterFieldsFollowTheirSwitches) {
  struct Case {
    bool log_open, printer_on;
    const char *log, *printer;
  };
  // Each switch goes both on and off again, so a field must also replace its old label with
  // dashes.
  for (const Case c : {Case{true, false, "Log", "---"}, Case{false, true, "---", "Ptr"},
                       Case{true, true, "Log", "Ptr"}, Case{false, false, "---", "---"}}) {
    // The log counts as open when the entry text is not empty; its content does not matter.
    dorv::log_entry_state().LogEntry = c.log_open ? "an entry" : "";
    dorv::PrinterOn() = c.printer_on;
    dorv::ShowLogField();
    dorv::ShowPrinterField();
    EXPECT_EQ(Field(22, 3), c.log);
    EXPECT_EQ(Field(28, 3), c.printer);
  }
}

TEST_F(StatusLineTest, ModeFieldShowsEachModeAndNothingForAnUnknownOne) {
  // The index is the TonoMode value. Each name has seven characters, so it covers the one before
  // it completely.
  const std::vector<std::string> names = {" AUTO  ", " ASCII ", "BAUDOT ", " AMTOR ",
                                          "AMTOR-L", "BIT-INV", "  CW   "};
  for (uint8_t mode = 0; mode < names.size(); ++mode) {
    dorv::Settings().TonoMode = mode;
    dorv::ShowModeField();
    EXPECT_EQ(Field(12, 7), names[mode]);
  }
  // Mode 7 is past the last name. The loop left mode 6 on screen, and that text must stay because
  // nothing is drawn.
  dorv::Settings().TonoMode = 7;
  dorv::ShowModeField();
  EXPECT_EQ(Field(12, 7), names[6]);
}

TEST_F(StatusLineTest, InitStatusRowClearsTheRowDrawsTheClockAndResetsTheMenus) {
  pc::rt::GotoXY(1, 16);
  // Only 79 characters are written, from column 1. The x in column 1 lies outside the status
  // window, so it must survive the clearing.
  pc::rt::Write(std::string(80, 'x').substr(0, 79));
  dorv::menu_state().MenuIndex = 5;
  dorv::menu_state().MenuItem[3] = 4;
  dorv::Settings().UtcOffset = int16_t{3};  // the harness's PC starts at 12:00:00 local
  dorv::InitStatusRow();
  EXPECT_EQ(Status(1, 1), "x");
  EXPECT_EQ(Status(2, 2), " T");
  EXPECT_EQ(Status(70, 1), " ");
  // 12:00:00 plus offset 3 gives 15:00:00.
  EXPECT_EQ(Status(71, 9), "15:00:00 ") << "the clock in UTC";
  EXPECT_EQ(dorv::menu_state().MenuIndex, 0);
  EXPECT_EQ(dorv::menu_state().MenuItem[3], 1);
}

}  // namespace
