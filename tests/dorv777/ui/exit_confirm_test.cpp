// The exit confirmation box, run as the program.
#include "dorv777/ui/exit_confirm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dorv777/station/config_block_data.h"
#include "dorv777/station/menu_state.h"
#include "dorv777/station/program_flags.h"
#include "pc/rt/console.h"
#include "tests/dorv777/program_under_test.h"

namespace {

// Bit 7 of a text attribute, the blink bit; the marked answer carries it and the other does not.
constexpr uint8_t kBlink = 0x80;

struct Outcome {
  bool done = false;
  bool quit = false;
  bool menus_in_use = false;  // MenuBarDone false while the box was open
};
// Global because the program body below captures nothing; it must be reset before each start, or a
// result from an earlier run would pass for a new one.
Outcome outcome;

void StartConfirm(harness::Pc& pc) {
  outcome = {};
  dorv777_test::StartBody(pc, [] {
    for (uint8_t row = 1; row <= 24; ++row) {
      pc::rt::GotoXY(1, row);
      // Each row gets its own letter, so a misplaced restore shows: row 19 is 't' and row 20 is
      // 'u'. Writing 79 characters keeps the cursor from wrapping at column 80.
      pc::rt::Write(std::string(79, static_cast<char>('a' + row % 26)));
    }
    dorv::ConfirmExit();
    outcome.quit = dorv::QuitRequested();
    outcome.done = true;
  });
  // Read while ConfirmExit is still waiting for an answer, as StartBody has returned but the body
  // has not finished.
  outcome.menus_in_use = !dorv::menu_state().MenuBarDone;
}

TEST(ConfirmExitTest, OpensWithNoMarkedAndPutsTheScreenBack) {
  harness::Pc pc;
  StartConfirm(pc);
  EXPECT_TRUE(outcome.menus_in_use);
  EXPECT_EQ(pc.Row(20).substr(22, 36), "        Exit Program  (Y/N)?        ");
  const config::ConfigSettings& cfg = dorv::ConfigBlock.Settings;
  // The shift binds tighter than the or, so the background lands above the four foreground bits.
  const uint8_t box = static_cast<uint8_t>(cfg.SubMenuBackground << 4 | cfg.MenuForeground);
  const uint8_t mark =
      static_cast<uint8_t>(kBlink | cfg.MainMenuBackground << 4 | cfg.MessageForeground);
  // Attr counts columns and rows from 0, so row 19 here is the row that Row(20) reads.
  EXPECT_EQ(pc.Attr(22, 19), box);
  EXPECT_EQ(pc.Attr(45, 19), box) << "Y at column 46";
  EXPECT_EQ(pc.Attr(47, 19), mark) << "N at column 48 is marked";
  EXPECT_EQ(pc.Row(19).substr(22, 3), "ttt") << "nothing but the prompt line is drawn";
  EXPECT_FALSE(pc.cursor_visible());

  pc.Enter();
  pc.RunMs(20);
  ASSERT_TRUE(outcome.done);
  EXPECT_FALSE(outcome.quit) << "Enter alone keeps the program running";
  EXPECT_EQ(pc.Row(20).substr(0, 79), std::string(79, 'u'));
  EXPECT_TRUE(dorv::menu_state().MenuBarDone);
  EXPECT_EQ(screen::screen_state().RegionSaveIndex, 1);
  EXPECT_EQ(screen::screen_state().WindowIndex, 2);
}

TEST(ConfirmExitTest, AnswersByKey) {
  using namespace harness::key;
  struct Case {
    std::vector<uint16_t> keys;
    bool quit;
  };
  // Left marks Y and Right marks N again, while Up and Down change nothing. A letter answers at
  // once in either case, whatever is marked, and Esc means no even with Y marked.
  const std::vector<Case> cases = {
      {{kLeft, kEnter}, true},
      {{Char('y')}, true},
      {{kEsc}, false},
      {{kLeft, kEsc}, false},
      {{kLeft, kRight, kEnter}, false},
      {{kLeft, kUp, kDown, kEnter}, true},
      {{Char('Y')}, true},
      {{kLeft, Char('n')}, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    harness::Pc pc;
    StartConfirm(pc);
    for (uint16_t k : cases[i].keys) pc.Key(k);
    pc.RunMs(20);
    ASSERT_TRUE(outcome.done) << "case " << i;
    EXPECT_EQ(outcome.quit, cases[i].quit) << "case " << i;
    EXPECT_TRUE(pc.tones().empty()) << "case " << i;
  }
}

TEST(ConfirmExitTest, OtherKeysBeepAndTheMouseUsesTheMenuThresholds) {
  harness::Pc pc;
  StartConfirm(pc);
  pc.Key(harness::key::F(1));
  pc.RunMs(500);
  // One refused key gives a single error beep made of three tones.
  ASSERT_EQ(pc.tones().size(), 3u);
  EXPECT_EQ(pc.tones()[0].hz, 1000u);

  pc.MouseMove(-50, 0);  // below the menus' 90 mickeys
  pc.RunMs(20);
  EXPECT_EQ(pc.Attr(47, 19) & kBlink, kBlink) << "N still marked";
  // The two movements add up: 50 mickeys stay below 90, but 100 pass it, so the first must not be
  // forgotten in between.
  pc.MouseMove(-50, 0);
  pc.RunMs(20);
  EXPECT_EQ(pc.Attr(45, 19) & kBlink, kBlink) << "Left marked Y";
  EXPECT_FALSE(outcome.done);
  pc.MouseButtons(1);  // a left click is Enter
  pc.RunMs(20);
  pc.MouseButtons(0);
  pc.RunMs(20);
  ASSERT_TRUE(outcome.done);
  EXPECT_TRUE(outcome.quit);
}

}  // namespace
