// The help box in the running program: each mode's page, and the key chosen there
// carried out as if typed in the main loop.
#include "dorv777/ui/help.h"

#include <gtest/gtest.h>

#include <string>

#include "dorv777/link/tono_commands.h"
#include "dorv777/station/settings.h"
#include "tests/dorv777/core_test_support.h"
#include "tests/dorv777/program_under_test.h"

namespace {

namespace key = harness::key;

class HelpTest : public ::testing::Test {
 protected:
  // The set-up file must be on the drive before the program starts and reads it.
  void SetUp() override {
    pc_.WriteFile("DORV777.CFG", coretest::StationCfg());
    dorv777_test::StartToMainLoop(pc_);
  }
  // The mode goes straight into the settings, so the program sends nothing to the unit for it. The
  // record of sent bytes is emptied and the covered rows are read before Alt-H, so later checks
  // see only what the open box causes.
  void OpenHelp(uint8_t mode) {
    dorv::Settings().TonoMode = mode;
    pc_.line().ClearSent();
    before_ = BelowStatusRow();
    pc_.Alt('h');
    pc_.RunMs(50);
    beeps_from_ = pc_.tones().size();
  }
  // Presses a key in the open box; the error beeps it gave.
  int Press(uint16_t bios_key) {
    // Counted before the key, so beeps from earlier keys are not included; 300 ms leave room for
    // the beep to sound.
    const std::size_t from = pc_.tones().size();
    pc_.Key(bios_key);
    pc_.RunMs(300);
    return coretest::ErrorBeepsSince(pc_, from);
  }
  // Rows 17-25, where the box stands.
  std::string BelowStatusRow() const {
    std::string rows;
    for (int row = 17; row <= 25; ++row) rows += pc_.Row(row) + "\n";
    return rows;
  }
  // Judged by the prompt line, which the pages have in common.
  bool BoxOpen() const { return pc_.ScreenContains("Enter a Command or Press Esc to exit HELP"); }

  harness::Pc pc_;
  std::string before_;
  std::size_t beeps_from_ = 0;
};

TEST_F(HelpTest, EachModeHasItsPage) {
  struct Page {
    uint8_t mode;
    const char* dump;
  };
  const Page pages[] = {
      {dorv::kAuto, "dumps/help_auto.txt"},      {dorv::kAscii, "dumps/help_ascii.txt"},
      {dorv::kBaudot, "dumps/help_baudot.txt"},  {dorv::kAmtor, "dumps/help_amtor.txt"},
      {dorv::kAmtorL, "dumps/help_amtor_l.txt"}, {dorv::kBitInv, "dumps/help_bit_inv.txt"},
      {dorv::kCw, "dumps/help_cw.txt"},
  };
  // Text in the type-ahead window, which the box covers.
  pc_.Type("RST 599 IN CHICAGO\rNAME IS BOB");
  pc_.RunMs(500);
  for (const Page& page : pages) {
    SCOPED_TRACE(page.dump);
    OpenHelp(page.mode);
    EXPECT_TRUE(BoxOpen());
    EXPECT_TRUE(harness::DumpMatchesFile(pc_.ScreenText(), HARNESS_FILE_BESIDE_TEST(page.dump)));
    EXPECT_FALSE(pc_.cursor_visible());
    EXPECT_EQ(Press(key::kEsc), 0);
    EXPECT_FALSE(BoxOpen());
    EXPECT_EQ(BelowStatusRow(), before_) << "the box puts back what it covered";
    EXPECT_EQ(pc_.line().SentBytes(), "") << "Esc carries out nothing";
  }
}

TEST_F(HelpTest, AKeyThePageListsClosesTheBoxAndIsCarriedOut) {
  struct Case {
    uint8_t mode;
    // A key may be refused on one page and chosen on another: F9 is carried out from the Auto page
    // but beeps on the CW page.
    uint16_t refused;  // beeps, the box stays
    uint16_t chosen;
    std::string sent;
  };
  const Case cases[] = {
      {dorv::kAuto, key::F(1), key::F(9), "\x1bX"},
      {dorv::kAmtor, key::AltF(2), key::F(9), "\x1bX"},
      {dorv::kAmtorL, key::F(2), key::F(9), "\x1bX"},
      {dorv::kCw, key::F(9), key::Alt('k'), "\x18"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    OpenHelp(c.mode);
    EXPECT_EQ(Press(c.refused), 1);
    EXPECT_TRUE(BoxOpen());
    EXPECT_EQ(pc_.line().SentBytes(), "");
    // The arrows neither beep nor close the box.
    for (const uint16_t arrow : {key::kUp, key::kDown, key::kLeft, key::kRight}) {
      EXPECT_EQ(Press(arrow), 0);
    }
    EXPECT_TRUE(BoxOpen());
    Press(c.chosen);
    // The command goes out after the box has closed, so more time is given than the 300 ms in
    // Press.
    pc_.RunMs(1000);
    EXPECT_FALSE(BoxOpen());
    // Compares the beginning only, since a command may be followed by further bytes.
    EXPECT_EQ(pc_.line().SentBytes().substr(0, c.sent.size()), c.sent);
  }
}

TEST_F(HelpTest, WithTheMouseARightClickClosesAndALeftClickBeeps) {
  OpenHelp(dorv::kAscii);
  // Press and release count as one click, and beeps from either are included. Without the release
  // the next click would not be a new press.
  auto click = [&](uint16_t buttons) {
    const std::size_t from = pc_.tones().size();
    pc_.MouseButtons(buttons);
    pc_.RunMs(50);
    pc_.MouseButtons(0);
    pc_.RunMs(300);
    return coretest::ErrorBeepsSince(pc_, from);
  };
  // The movement is purely vertical and large enough to count as an arrow key, which the box
  // ignores.
  pc_.MouseMove(0, -200);  // a movement: an arrow, ignored
  pc_.RunMs(300);
  EXPECT_TRUE(BoxOpen());
  EXPECT_EQ(click(1), 1) << "the left button is Enter, on no page";
  EXPECT_TRUE(BoxOpen());
  EXPECT_EQ(click(2), 0);
  EXPECT_FALSE(BoxOpen()) << "the right button is Esc";
  EXPECT_EQ(pc_.line().SentBytes(), "");
}

}  // namespace
