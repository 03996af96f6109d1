// Timed waits and the I/O error display, run as the program on virtual time.
#include "dorv777/pumps.h"

#include <gtest/gtest.h>

#include <string>

#include "dorv777/link/tono_commands.h"
#include "dorv777/station/io_error.h"
#include "dorv777/station/waiting.h"
#include "pc/machine/machine.h"
#include "pc/rt/console.h"
#include "pc/rt/files.h"
#include "tests/dorv777/core_test_support.h"
#include "tests/dorv777/program_under_test.h"

namespace {

using harness::Pc;

struct Wait {
  bool done = false;
  uint64_t end_ms = 0;
};
Wait wait;

// After start_ms of the run (the clock starts at 12:00:00.00), a TimedWait of seconds.
void StartTimedWait(Pc& pc, uint16_t start_ms, uint8_t seconds, uint8_t mode = dorv::kBaudot) {
  wait = {};
  dorv777_test::StartBody(pc, [=] {
    dorv::Settings().TonoMode = mode;
    pc::rt::Delay(start_ms);
    dorv::TimedWait(seconds);
    wait.end_ms = pc::machine().NowUs() / 1000;
    wait.done = true;
  });
}

// Each second is counted at the phase of the wait's start: at the first BIOS tick
// (about 55 ms apart) at or past it, and the phase taken for the next second is that
// tick's; the wait returns at its key test, up to a tick after the last count. A phase of
// 90 hundredths or more counts at 90, which every second reaches.
TEST(TimedWaitTest, CountsSecondsAtThePhaseOfItsStart) {
  struct Case {
    uint16_t start_ms;
    uint8_t seconds;
    uint64_t earliest_ms, latest_ms;
  };
  const Case cases[] = {
      {500, 1, 1500, 1611},
      {500, 3, 3500, 3721},  // the phase may move on by a tick each second
      {0, 2, 2000, 2166},
      {200, 5, 5200, 5531},
      // Capped: counted from .90; waiting for .95 would end past 2.0 s here.
      {950, 1, 1900, 2000},
      {970, 3, 3900, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.seconds) + " s from " + std::to_string(c.start_ms) + " ms");
    Pc pc;
    StartTimedWait(pc, c.start_ms, c.seconds);
    ASSERT_TRUE(pc.RunToEnd(10'000'000));
    ASSERT_TRUE(wait.done);
    EXPECT_GE(wait.end_ms, c.earliest_ms);
    EXPECT_LT(wait.end_ms, c.latest_ms);
  }
}

TEST(TimedWaitTest, ZeroSecondsReturnsAtOnce) {
  Pc pc;
  StartTimedWait(pc, 300, 0);
  ASSERT_TRUE(pc.RunToEnd(1'000'000));
  EXPECT_EQ(wait.end_ms, 300u);
}

TEST(TimedWaitTest, OtherKeysBeepAndCtrlKEndsItInATransmitMode) {
  Pc pc;
  StartTimedWait(pc, 0, 5, dorv::kBaudot);
  pc.RunMs(1000);
  pc.Type("a");
  pc.RunMs(500);
  EXPECT_EQ(coretest::ErrorBeepsSince(pc, 0), 1);
  EXPECT_FALSE(wait.done) << "the wait goes on";
  EXPECT_EQ(pc.keys_waiting(), 0u);
  pc.Ctrl('k');
  ASSERT_TRUE(pc.RunToEnd(2'000'000));
  EXPECT_LT(wait.end_ms, 3000u) << "ended early";
  EXPECT_EQ(coretest::ErrorBeepsSince(pc, 0), 1);
}

TEST(TimedWaitTest, CtrlKOrAltKInAReceiveOnlyModeOnlyBeeps) {
  for (const uint16_t kill : {harness::key::Ctrl('k'), harness::key::Alt('k')}) {
    Pc pc;
    StartTimedWait(pc, 0, 3, dorv::kAuto);
    pc.RunMs(1000);
    pc.Key(kill);
    pc.RunMs(500);
    EXPECT_EQ(coretest::ErrorBeepsSince(pc, 0), 1);
    EXPECT_FALSE(wait.done);
    ASSERT_TRUE(pc.RunToEnd(5'000'000));
    EXPECT_GE(wait.end_ms, 3000u);
  }
}

TEST(IoErrorTest, Texts) {
  struct Case {
    uint16_t code;
    const char* text;
  };
  const Case cases[] = {
      {2, "File not found"},
      {5, "File access denied"},
      {17, "Cannot rename across drives"},
      {101, "Disk full"},
      {106, "Invalid numeric format"},
      {150, "Disk is write-protected"},
      {155, "Bad drive request structure length"},
      {162, "Hardware failure"},
      {1, "Error number 1"},
      {18, "Error number 18"},
      {163, "Error number 163"},
      {65535, "Error number 65535"},
  };
  for (const Case& c : cases) EXPECT_EQ(dorv::IoErrorText(c.code), c.text) << c.code;
}

TEST(IoErrorTest, ShowsThePendingErrorForTwoSecondsAndClearsIt) {
  Pc pc;
  struct {
    bool first = false, second = true, done = false;
  } result;
  dorv777_test::StartBody(pc, [&result] {
    pc::rt::SetIOResult(152);
    result.first = dorv::ShowIoError();
    result.second = dorv::ShowIoError();
    result.done = true;
  });
  pc.RunMs(1000);
  EXPECT_NE(pc.Row(25).find(" Drive not ready "), std::string::npos) << pc.Row(25);
  EXPECT_EQ(coretest::ErrorBeepsSince(pc, 0), 1);
  ASSERT_TRUE(pc.RunToEnd(3'000'000));
  EXPECT_TRUE(result.first);
  EXPECT_FALSE(result.second) << "the result was taken by the first call";
  EXPECT_GE(pc.now_ms(), 2000u);
  EXPECT_EQ(pc.Row(25), std::string(80, ' '));
  EXPECT_EQ(coretest::ErrorBeepsSince(pc, 0), 1);
}

}  // namespace
