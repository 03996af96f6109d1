// The unit's single commands, as byte sequences on the line with their pauses, and the
// link state they leave behind.
#include "dorv777/link/tono_commands.h"

#include <gtest/gtest.h>

#include "dorv777/control/mode_control.h"
#include "dorv777/link/serial_port.h"
#include "dorv777/station/settings.h"
#include "dorv777/traffic/type_ahead.h"
#include "pc/machine/machine.h"
#include "pc/rt/console.h"
#include "tests/dorv777/link/link_test_support.h"

namespace {

using dorv::link;
using dorv::Settings;
using linktest::RunScenario;
using linktest::Scenario;
using linktest::Trace;

// Runs each command as a small program on a simulated machine, then compares the exact bytes that
// reached the serial line and the flags left in the settings and link state. Most cases go through
// RunScenario and look at the result afterwards. The two warning cases store their steps in
// Scenario() and start ScenarioMain themselves, because the warning has to be caught on the screen
// while the program is still running.
TEST(Toggles, AntiNoiseSendsK6ThenK5) {
  harness::Pc pc;
  bool after_first = false;
  RunScenario(pc, [&] {
    dorv::ToggleAntiNoise();
    // Read between the two calls, because the second toggle puts the flag back to off.
    after_first = Settings().AntiNoise;
    dorv::ToggleAntiNoise();
  });
  EXPECT_EQ(pc.line().SentBytes(), "\x1BK6\x1BK5");
  EXPECT_TRUE(after_first);
  EXPECT_FALSE(Settings().AntiNoise);
}

TEST(Toggles, UsOnSpaceAndWruInvertTheirFlags) {
  harness::Pc pc;
  RunScenario(pc, [] {
    dorv::ToggleUsOnSpace();
    dorv::ToggleWru();
  });
  // One toggle each turns UsOnSpace off and WruOn on, so the test relies on the opposite starting
  // values. The literal is split because the hex escape would take the 4 as a further digit.
  EXPECT_EQ(pc.line().SentBytes(),
            "\x1BK3\x1B"
            "4");
  EXPECT_FALSE(Settings().UsOnSpace);
  EXPECT_TRUE(link().WruOn);
}

TEST(Toggles, SelcalWarnsOnceAndSendsAnyway) {
  harness::Pc pc;
  Scenario() = [] {
    // Only the off code is set; the missing on code is what brings up the warning.
    Settings().SelcalOffCode = "OFF";
    dorv::ToggleSelcal();
  };
  pc.Start(linktest::ScenarioMain);
  ASSERT_TRUE(pc.RunUntil([&] { return pc.ScreenContains("WARNING - SELCAL On Code Not Set"); },
                          1'000'000));
  ASSERT_TRUE(pc.RunToEnd(10'000'000));
  EXPECT_EQ(pc.line().SentBytes(),
            "\x1B"
            "C");
  // The warning has to be off the screen again by the time the program ends.
  EXPECT_FALSE(pc.ScreenContains("WARNING"));
}

struct TestTextCase {
  const char* name;
  void (*send)();
  std::string bytes;
};

class TestTransmissionTest : public ::testing::TestWithParam<TestTextCase> {};

TEST_P(TestTransmissionTest, GoesOutOnlyInTransmitState) {
  const TestTextCase& c = GetParam();
  harness::Pc pc;
  RunScenario(pc, [&c] {
    // The quick brown fox text needs a station call; without one it would warn instead of sending.
    Settings().StationCall = "K1ABC";
    c.send();  // receive state: nothing
    dorv::SetReceiveState(false);
    c.send();
  });
  // The command ran twice but its bytes appear once, and the switch to transmit state adds none of
  // its own.
  EXPECT_EQ(pc.line().SentBytes(), c.bytes);
  EXPECT_TRUE(pc.tones().empty()) << "no beep in receive state";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TestTransmissionTest,
    ::testing::Values(TestTextCase{"QuickBrownFox", dorv::SendQuickBrownFox, "\x1BQ"},
                      TestTextCase{"RyTest", dorv::SendRyTest, "\x1BY"},
                      TestTextCase{"CwId", dorv::SendCwIdentification, "\x1BI"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TestTransmission, QuickBrownFoxWithoutCallWarnsAndSendsNothing) {
  harness::Pc pc;
  Scenario() = [] {
    // Transmit state is set first, so that the missing call is the only thing left to stop the
    // text.
    dorv::SetReceiveState(false);
    dorv::SendQuickBrownFox();
  };
  pc.Start(linktest::ScenarioMain);
  ASSERT_TRUE(
      pc.RunUntil([&] { return pc.ScreenContains("WARNING - Station Call Not Set"); }, 1'000'000));
  ASSERT_TRUE(pc.RunToEnd(10'000'000));
  EXPECT_TRUE(pc.line().sent().empty());
}

}  // namespace
