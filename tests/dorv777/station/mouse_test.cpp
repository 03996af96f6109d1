// The mouse as a second keyboard, polled from the test thread as the waiting loops do.
#include "dorv777/station/mouse.h"

#include <gtest/gtest.h>

#include <vector>

#include "dorv777/station/menu_state.h"
#include "dorv777/status/status_line.h"
#include "screen/key_codes.h"
#include "tests/harness/harness.h"

namespace {

// One bit for each button, so that held buttons can be combined with |.
constexpr uint16_t kLeft = 1, kRight = 2, kMiddle = 4;

class MouseTest : public ::testing::Test {
 protected:
  // pc_ is built before the constructor's body runs, so InitMouse already meets the machine with
  // or without a mouse. The two resets come first because the module states are shared by all
  // tests.
  explicit MouseTest(bool mouse = true) : pc_(Options(mouse)) {
    dorv::ResetMouse();
    dorv::ResetMenuState();
    dorv::InitMouse();
  }
  // Static because it is called in the initialiser list, before pc_ exists.
  static harness::Options Options(bool mouse) {
    harness::Options o;
    o.mouse = mouse;
    return o;
  }
  // Runs waiting-loop passes until the mouse has nothing more to say; the codes it gave.
  std::vector<uint8_t> Drain() {
    std::vector<uint8_t> codes;
    // MouseActivity is asked before each MouseKey, as it is the check that takes in new movement
    // and buttons. The limit of 20 passes ends the loop even if activity were reported without
    // end.
    for (int pass = 0; pass < 20 && dorv::MouseActivity(); ++pass)
      codes.push_back(dorv::MouseKey());
    return codes;
  }
  void Click(uint16_t buttons) {
    pc_.MouseButtons(buttons);
    // This check is also the pass in which the press can be noticed. The release is left for the
    // caller's next check, so the click's code comes out of Drain.
    EXPECT_FALSE(dorv::MouseActivity()) << "nothing is reported while buttons are down";
    pc_.MouseButtons(0);
  }
  harness::Pc pc_;
};

using Codes = std::vector<uint8_t>;

// Each code takes 10 from the sum: 25 gives two codes and leaves 5, 5 + 6 = 11 gives one and
// leaves 1, and 1 - 12 = -11 gives one to the left and leaves -1. The remainder keeps its sign.
TEST_F(MouseTest, SidewaysMovementIsPaidOutOneThresholdAtATime) {
  EXPECT_TRUE(dorv::mouse_state().MousePresent);
  pc_.MouseMove(25, 0);
  EXPECT_EQ(Drain(), (Codes{screen::kKeyRight, screen::kKeyRight}));
  EXPECT_EQ(dorv::mouse_state().MotionX, 5);

  // What stayed below the threshold adds up with later movement.
  pc_.MouseMove(6, 0);
  EXPECT_EQ(Drain(), (Codes{screen::kKeyRight}));
  EXPECT_EQ(dorv::mouse_state().MotionX, 1);

  pc_.MouseMove(-12, 0);
  EXPECT_EQ(Drain(), (Codes{screen::kKeyLeft}));
  EXPECT_EQ(dorv::mouse_state().MotionX, -1);
}

TEST_F(MouseTest, MenusUseTheirLargerThresholds) {
  // With the menu bar still active the larger thresholds apply: a sideways code now costs 90, so
  // 200 gives two and leaves 20.
  dorv::menu_state().MenuBarDone = false;
  pc_.MouseMove(25, 0);
  EXPECT_EQ(Drain(), Codes{});
  pc_.MouseMove(175, 0);  // 200 in all
  EXPECT_EQ(Drain(), (Codes{screen::kKeyRight, screen::kKeyRight}));
  EXPECT_EQ(dorv::mouse_state().MotionX, 20);

  pc_.MouseMove(0, 20);
  EXPECT_EQ(Drain(), Codes{}) << "the comparison is strict";
  // The 20 from before was kept, and 21 is the first value beyond the threshold.
  pc_.MouseMove(0, 1);
  EXPECT_EQ(Drain(), (Codes{screen::kKeyDown}));
}

TEST_F(MouseTest, VerticalMovementGivesOneCodeAndDropsTheRest) {
  // Sideways, 200 would give a whole row of codes; here one code empties the sum. That is why the
  // -11 that follows is enough for Up at once, with no downward remainder to work off.
  pc_.MouseMove(0, 200);
  EXPECT_EQ(Drain(), (Codes{screen::kKeyDown}));
  EXPECT_EQ(dorv::mouse_state().MotionY, 0);
  pc_.MouseMove(0, -11);
  EXPECT_EQ(Drain(), (Codes{screen::kKeyUp}));
  // Vertical wins over horizontal; the sideways part follows.
  pc_.MouseMove(15, 15);
  EXPECT_EQ(Drain(), (Codes{screen::kKeyDown, screen::kKeyRight}));
}

TEST_F(MouseTest, ClicksAreReportedWhenTheLastButtonIsLetGo) {
  Click(kLeft);
  EXPECT_EQ(Drain(), (Codes{screen::kMouseLeft}));
  Click(kRight);
  EXPECT_EQ(Drain(), (Codes{screen::kMouseRight}));

  // Left, then right as well, then both let go one after the other: F10.
  pc_.MouseButtons(kLeft);
  EXPECT_FALSE(dorv::MouseActivity());
  pc_.MouseButtons(kLeft | kRight);
  EXPECT_FALSE(dorv::MouseActivity());
  // Only the left button is down just before the last release, yet the code is the one for both.
  // The latch therefore gathers every button seen since the first press and is cleared once the
  // code has been given.
  pc_.MouseButtons(kLeft);
  EXPECT_FALSE(dorv::MouseActivity());
  pc_.MouseButtons(0);
  EXPECT_EQ(Drain(), (Codes{screen::kMouseBoth}));
  EXPECT_EQ(dorv::mouse_state().ButtonLatch, 0);
}

TEST_F(MouseTest, MiddleButtonIsNoActivity) {
  Click(kMiddle);
  EXPECT_EQ(Drain(), Codes{});
}

TEST_F(MouseTest, ClickComesBeforeMovementOfTheSameCheck) {
  pc_.MouseButtons(kLeft);
  EXPECT_FALSE(dorv::MouseActivity());
  pc_.MouseButtons(0);
  // Release and movement reach the module in the same check. The click is given first and the
  // movement waits in the sum, so neither is lost.
  pc_.MouseMove(25, 0);
  EXPECT_EQ(Drain(), (Codes{screen::kMouseLeft, screen::kKeyRight, screen::kKeyRight}));
}

TEST_F(MouseTest, LongSweepDoesNotWrapToTheOtherDirection) {
  // The moves add up to 150000 without a check in between, far more than the 32767 that a signed
  // 16-bit count can hold. The sum must still be positive and give Right.
  for (int i = 0; i < 5; ++i) pc_.MouseMove(30000, 0);
  EXPECT_TRUE(dorv::MouseActivity());
  EXPECT_GT(dorv::mouse_state().MotionX, 0);
  EXPECT_EQ(dorv::MouseKey(), screen::kKeyRight);
}

class NoMouseTest : public MouseTest {
 protected:
  // Hands false to the same set-up, so InitMouse runs on a machine without a mouse.
  NoMouseTest() : MouseTest(false) {}
};

TEST_F(NoMouseTest, NeverReportsAnything) {
  EXPECT_FALSE(dorv::mouse_state().MousePresent);
  pc_.MouseMove(100, 100);
  Click(kLeft);
  EXPECT_FALSE(dorv::MouseActivity());
  // MouseKey may be called without any activity and then gives kKeyNone. The movement of 100 was
  // not added up either.
  EXPECT_EQ(dorv::MouseKey(), screen::kKeyNone);
  EXPECT_EQ(dorv::mouse_state().MotionX, 0);
}

}  // namespace
