// The machine core on its own: interrupt delivery and the flag, ports, time.
#include "pc/machine/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pc/machine/virtual_clock.h"

namespace {

// An interrupt controller with one request line per vector, for delivery tests.
class FakePic : public pc::InterruptController {
 public:
  bool InterruptPending() const override { return pending_vector >= 0; }
  int Acknowledge() override {
    const int v = pending_vector;
    pending_vector = -1;
    return v;
  }
  int pending_vector = -1;
};

// A device with one register and a timed event.
class TimedDevice : public pc::PortDevice {
 public:
  uint8_t In(uint16_t) override { return value; }
  void Out(uint16_t, uint8_t v) override { value = v; }
  void Advance(uint64_t now_us) override {
    if (now_us >= event_us) {
      fired = true;
      value = 0x55;
      event_us = pc::kNever;
      if (pic != nullptr) pic->pending_vector = 0x0C;
    }
  }
  uint64_t NextEventUs() const override { return event_us; }
  uint8_t value = 0;
  uint64_t event_us = pc::kNever;
  bool fired = false;
  FakePic* pic = nullptr;
};

struct MachineTest : ::testing::Test {
  void SetUp() override {
    pc::machine().Reset(&clock);
    pc::machine().SetInterruptController(&pic);
    pc::machine().MapPorts(0x300, 4, &dev);
    pc::machine().AddDevice(&dev);
    dev.pic = &pic;
    calls = 0;
  }
  pc::VirtualClock clock;
  FakePic pic;
  TimedDevice dev;
  static inline int calls = 0;
  static inline bool flag_in_handler = true;
};

void CountingHandler() {
  ++MachineTest::calls;
  MachineTest::flag_in_handler = pc::machine().InterruptsEnabled();
}

TEST_F(MachineTest, InterruptIsDeliveredOnlyWithTheFlagSetAndWithItCleared) {
  pc::SetVector(0x0C, &CountingHandler);
  pc::DisableInterrupts();
  pic.pending_vector = 0x0C;
  (void)pc::In(0x300);  // a service point, but the flag is clear
  EXPECT_EQ(calls, 0);
  const uint16_t saved = pc::SaveFlags();
  EXPECT_EQ(saved & pc::Machine::kFlagIf, 0);
  pc::EnableInterrupts();  // taken right after the flag goes up
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(flag_in_handler);
  EXPECT_TRUE(pc::machine().InterruptsEnabled());
  pc::RestoreFlags(saved);
  EXPECT_FALSE(pc::machine().InterruptsEnabled());
}

TEST_F(MachineTest, UnmappedPortsReadAllOnes) {
  EXPECT_EQ(pc::In(0x123), 0xFF);
  pc::Out(0x123, 0x00);  // ignored without harm
  pc::Out(0x301, 0x42);
  EXPECT_EQ(pc::In(0x301), 0x42);
}

TEST_F(MachineTest, DelayPassesVirtualTimeAndLetsDevicesRunOnTime) {
  pc::SetVector(0x0C, &CountingHandler);
  dev.event_us = 5'000;
  const uint64_t start = pc::machine().NowUs();
  pc::machine().Delay(10'000);
  EXPECT_GE(pc::machine().NowUs() - start, 10'000u);
  EXPECT_LT(pc::machine().NowUs() - start, 10'100u);
  EXPECT_TRUE(dev.fired);
  EXPECT_EQ(calls, 1);
}

TEST_F(MachineTest, IdleKeyTestSleepsOnlyWhenNothingHappenedSinceTheLastOne) {
  dev.event_us = 50'000;
  pc::Out(0x300, 1);            // activity
  pc::machine().IdleKeyTest();  // busy since the last test: no sleep
  EXPECT_LT(pc::machine().NowUs(), 1'000u);
  pc::machine().IdleKeyTest();  // quiet: sleeps to the device's event
  EXPECT_GE(pc::machine().NowUs(), 50'000u);
  EXPECT_TRUE(dev.fired);
}

// Places in the program that test for a key are told apart: a loop sleeps at its second
// empty test, a lone test from elsewhere right after a loop's last returns at once.
TEST_F(MachineTest, AnEmptyKeyTestSleepsWhereItsPlaceFoundNothingBeforeInTheQuiet) {
  enum Before { kNothing, kActivity, kKey };
  struct Step {
    int place;  // -1: unknown
    Before before;
    bool sleeps;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a loop", {{0, kActivity, false}, {0, kNothing, true}, {0, kNothing, true}}},
      {"a lone test after a loop",
       {{0, kActivity, false}, {1, kNothing, false}, {1, kNothing, true}}},
      {"a loop over two places",
       {{0, kActivity, false}, {1, kNothing, false}, {0, kNothing, true}, {1, kNothing, true}}},
      {"something observable between", {{0, kActivity, false}, {0, kActivity, false}}},
      {"a key found between", {{0, kActivity, false}, {0, kKey, false}, {0, kNothing, true}}},
      {"places not known", {{-1, kActivity, false}, {-1, kNothing, true}}},
      {"more places than are kept",
       {{0, kActivity, false},
        {1, kNothing, false},
        {2, kNothing, false},
        {3, kNothing, false},
        {4, kNothing, false},
        {5, kNothing, false},
        {6, kNothing, false},
        {7, kNothing, false},
        {8, kNothing, true}}},
  };
  const char places[9] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      if (s.before == kActivity) pc::Out(0x300, 1);
      if (s.before == kKey) pc::machine().KeyTestFoundKey();
      const uint64_t start = pc::machine().NowUs();
      pc::machine().SetKeyTestSite(s.place < 0 ? nullptr : &places[s.place]);
      pc::machine().IdleKeyTest();
      // Nothing else is due: a sleep lasts the longest the rule allows.
      EXPECT_EQ(pc::machine().NowUs() - start >= pc::Machine::kMaxIdleSleepUs, s.sleeps)
          << "step " << i;
    }
  }
}

TEST_F(MachineTest, SpinningOnAPortLetsTimePassUntilTheDeviceChanges) {
  dev.event_us = 20'000;
  int reads = 0;
  while (pc::In(0x300) != 0x55 && reads < 10'000'000) ++reads;
  EXPECT_TRUE(dev.fired);
  EXPECT_GE(pc::machine().NowUs(), 20'000u);
  EXPECT_LT(reads, 1'000'000);  // waited, did not spin through every microsecond
}

TEST_F(MachineTest, LocalTimeFollowsTheClockAndASetMovesOnlyTheMachine) {
  pc::DateTime dt{1991, 12, 31, 2, 23, 59, 58, 0};
  pc::machine().SetLocalTime(dt);
  pc::machine().Delay(3'000'000);
  const pc::DateTime now = pc::machine().LocalTime();
  EXPECT_EQ(now.year, 1992);
  EXPECT_EQ(now.month, 1);
  EXPECT_EQ(now.day, 1);
  EXPECT_EQ(now.hour, 0);
  EXPECT_EQ(now.second, 1);
  EXPECT_EQ(now.weekday, 3);  // 1 January 1992 was a Wednesday
}

TEST(DateTimeConversion, RoundTripsAcrossLeapDays) {
  for (pc::DateTime dt :
       {pc::DateTime{1992, 2, 29, 6, 13, 5, 7, 50}, pc::DateTime{2000, 3, 1, 3, 0, 0, 0, 0},
        pc::DateTime{1980, 1, 1, 2, 0, 0, 0, 0}}) {
    const pc::DateTime back = pc::DateTimeFromLocalWallUs(pc::LocalWallUsFromDateTime(dt));
    EXPECT_EQ(back.year, dt.year);
    EXPECT_EQ(back.month, dt.month);
    EXPECT_EQ(back.day, dt.day);
    EXPECT_EQ(back.weekday, dt.weekday);
    EXPECT_EQ(back.hour, dt.hour);
    EXPECT_EQ(back.hundredths, dt.hundredths);
  }
}

}  // namespace

namespace {

TEST_F(MachineTest, AProgramThatReadsTheTimeIsWokenAtEachSecondAndAtThePhaseItRead) {
  pc::machine().SetLocalTime(pc::DateTime{1991, 1, 1, 2, 12, 0, 0, 37});  // 12:00:00.37
  const uint64_t start = pc::machine().NowUs();
  (void)pc::machine().LocalTime();
  // .90 of the second, the change of the second, the phase of the read (2 ms after
  // where in its hundredth it was read, not again in the pass it was read in), and so on.
  for (uint64_t expected : {530'000u, 630'000u, 1'002'000u, 1'530'000u}) {
    pc::machine().WaitForEvent();
    EXPECT_EQ(pc::machine().NowUs() - start, expected);
  }
  // Not read again: the reads are forgotten and nothing wakes the machine for time.
  pc::machine().WaitForEvent(start + 10'000'000);
  EXPECT_EQ(pc::machine().NowUs() - start, 10'000'000u);
}

TEST_F(MachineTest, APhaseIsWokenForWithinTheHundredthItWasReadIn) {
  // Where in its hundredth the time was read, and where in the same hundredth of the next
  // second the machine wakes for it: a little after, never past the hundredth.
  struct Case {
    uint64_t read_at_us, woken_at_us;
  };
  for (const Case c : {Case{370'000, 1'372'000}, Case{373'500, 1'375'500}, Case{378'500, 1'379'000},
                       Case{379'900, 1'379'000}}) {
    SCOPED_TRACE(c.read_at_us);
    pc::machine().Reset(&clock);
    const uint64_t start = clock.NowUs();
    pc::machine().SetLocalTime(pc::DateTime{1991, 1, 1, 2, 12, 0, 0, 0});
    clock.Spend(c.read_at_us);
    const pc::DateTime read = pc::machine().LocalTime();
    // .90 and the change of the second come first; the read's own pass is not woken for.
    for (const uint64_t expected : {uint64_t{900'000}, uint64_t{1'000'000}, c.woken_at_us}) {
      pc::machine().WaitForEvent();
      EXPECT_EQ(clock.NowUs() - start, expected);
    }
    EXPECT_EQ(pc::machine().LocalTime().hundredths, read.hundredths);
  }
}

TEST_F(MachineTest, ALoopReadingTheTimeAtEachWakeUpIsWokenTwiceASecondAfterAWhile) {
  pc::machine().SetLocalTime(pc::DateTime{1991, 1, 1, 2, 12, 0, 0, 37});
  const uint64_t start = pc::machine().NowUs();
  // A clock loop: the time read at .37, then at every wake-up (.90, .00, .37, ...).
  (void)pc::machine().LocalTime();
  std::vector<uint64_t> wakes;
  while (pc::machine().NowUs() - start < 20'000'000) {
    pc::machine().WaitForEvent(start + 20'000'000);
    clock.Spend(100);
    (void)pc::machine().LocalTime();
    wakes.push_back(pc::machine().NowUs() - start);
  }
  const auto count_in = [&wakes](uint64_t from_us, uint64_t to_us) {
    return std::count_if(wakes.begin(), wakes.end(),
                         [=](uint64_t t) { return t >= from_us && t < to_us; });
  };
  // At first the phase read keeps its wake-up, as a wait counting seconds from it needs,
  // where it was first read: the reads at its own wake-ups, a little after, do not carry
  // it later from second to second.
  EXPECT_EQ(count_in(5'000'000, 6'000'000), 3);
  for (uint64_t second = 1; second <= 6; ++second) {
    EXPECT_EQ(count_in(second * 1'000'000 + 2'100, second * 1'000'000 + 2'101), 1) << second;
  }
  // Later only the change of the second and .90 wake it.
  EXPECT_EQ(count_in(15'000'000, 20'000'000), 10);
}

TEST_F(MachineTest, APhaseLostInABusyStretchStillLetsTheProgramSeePointNinety) {
  pc::machine().SetLocalTime(pc::DateTime{1991, 1, 1, 2, 12, 0, 0, 37});
  const uint64_t start = pc::machine().NowUs();
  (void)pc::machine().LocalTime();
  pc::machine().Delay(700'000);   // into the next second, at .07
  for (int i = 0; i < 12; ++i) {  // busy reads at .07 .. .18 push .37 out of memory
    (void)pc::machine().LocalTime();
    clock.Spend(10'000);
  }
  pc::machine().WaitForEvent();
  // The wake-up comes at .90 at the latest, where a wait capped at .90 counts.
  EXPECT_EQ(pc::machine().NowUs() - start, 1'530'000u);
}

}  // namespace
