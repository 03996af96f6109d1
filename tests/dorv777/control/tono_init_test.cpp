// The unit's initialisation as it appears on the line, the re-power prompt of later
// runs, and commands typed for the unit with Ctrl-T.
#include "dorv777/control/tono_init.h"

#include <gtest/gtest.h>

#include "dorv777/link/tono_commands.h"
#include "dorv777/station/contact.h"
#include "dorv777/station/settings.h"
#include "dorv777/traffic/receive_window.h"
#include "dorv777/ui/direct_command.h"
#include "tests/dorv777/link/link_test_support.h"

namespace {

using dorv::Settings;
using linktest::RunScenario;
using linktest::Scenario;
using linktest::Trace;

// The steps follow each other at 125 ms, except for the CAN after ESC K3, which comes 2 s later
// than that.
TEST(InitialiseTono, DefaultSettingsFromBaudot) {
  harness::Pc pc;
  RunScenario(pc, [] { dorv::InitialiseTono(); });
  // Saved mode BAUDOT: only the CAN of the buffer clearing and the mode command; the
  // empty call and ARQ code and the default "CQCQ" SEL-FEC code; US on space is on.
  EXPECT_EQ(Trace(pc.line().sent()),
            "<CAN><ESC>M3 [125] <ESC>T1 [125] <ESC>L0 [125] <ESC>FCQCQ [125] <ESC>K3 [2125] "
            "<CAN> [125] <ESC>K1 [125] <ESC>?");
  // This flag is what makes a later run ask for the unit to be re-powered first.
  EXPECT_TRUE(dorv::tono_init().TonoInitialisedOnce);
  EXPECT_TRUE(Settings().AutoCall);
}

// Each setting shows up in its own command: tone digit 5 as ESC T5, the call after ESC JE, the two
// selcal codes after ESC JC and ESC JD, the ARQ code after ESC H. No ESC F appears, because the
// SEL-FEC code is too short. With UsOnSpace and AntiNoise both changed from their defaults, ESC K6
// replaces ESC K3.
TEST(InitialiseTono, SavedAmtorWithEveryCodeSet) {
  harness::Pc pc;
  RunScenario(pc, [] {
    dorv::StationSettings& s = Settings();
    s.TonoMode = dorv::kAmtor;
    s.ToneDigit = '5';
    s.StationCall = "K1ABC";
    s.SelcalOnCode = "1234";
    s.SelcalOffCode = "5678";
    s.SelFecCode = "ABC";  // not 4 letters: not sent
    s.ArqCode = "KABC";
    s.UsOnSpace = false;
    s.AntiNoise = true;
    dorv::InitialiseTono();
  });
  EXPECT_EQ(Trace(pc.line().sent()),
            "<CAN><ESC>O1 [125] <ESC>O2 [125] <ESC>K1<ESC>M4 [125] <ESC>T5 [125] "
            "<ESC>JEK1ABC<ESC> [125] <ESC>L0 [125] <ESC>JC1234<ESC> [125] "
            "<ESC>JD5678<ESC> [125] <ESC>HKABC [125] <ESC>K6 [2125] <CAN> [125] "
            "<ESC>K1 [125] <ESC>?");
  EXPECT_EQ(Settings().TonoMode, dorv::kAmtor);
  // The saved AMTOR mode leaves the link in transmit state, just as choosing it with SelectMode
  // does.
  EXPECT_FALSE(dorv::link().Receiving);
  EXPECT_FALSE(pc.ScreenContains("WARNING"));
}

// Both codes are set so that no warning plays a part. The 12 characters compared are five for
// <CAN>, five for <ESC> and two for M3.
TEST(InitialiseTono, SavedModeThatNamesNoModeStaysInBaudot) {
  harness::Pc pc;
  RunScenario(pc, [] {
    Settings().TonoMode = 9;
    Settings().StationCall = "K1ABC";
    Settings().ArqCode = "KABC";
    dorv::InitialiseTono();
  });
  EXPECT_EQ(Trace(pc.line().sent()).substr(0, 12), "<CAN><ESC>M3");
  EXPECT_EQ(Settings().TonoMode, dorv::kBaudot);
}

// AutoCall is off while the unit's answer comes in and on again at the end, so a call sign in that
// answer does not reach the contact.
TEST(InitialiseTono, ShowsTheAnswerWithCaptureHeldOffAndWarnsAtTheEnd) {
  harness::Pc pc;
  Scenario() = [] { dorv::InitialiseTono(); };
  pc.Start(linktest::ScenarioMain);
  // ESC ? is the last command of the sequence, so from here on the program is in its wait for the
  // answer.
  ASSERT_TRUE(pc.RunUntil([&] { return pc.line().SentBytes().ends_with("\x1B?"); }, 5'000'000));
  EXPECT_TRUE(pc.ScreenContains("WAIT FOR INITIALIZATION"));
  EXPECT_FALSE(Settings().AutoCall);
  // The unit's answer during the 6 s wait is shown, and not taken for a call.
  pc.line().Inject("CQ DE K9XYZ K\n");
  // The 14 injected bytes take about 117 ms, and one second is well inside the 6 s wait, so the
  // text has to appear while the wait is still on.
  pc.RunMs(1000);
  EXPECT_TRUE(pc.ScreenContains("CQ DE K9XYZ K"));
  // The 6 s wait, then the station call warning (and, with one warning, not the other).
  ASSERT_TRUE(
      pc.RunUntil([&] { return pc.ScreenContains("WARNING - Station Call Not Set"); }, 7'000'000));
  EXPECT_FALSE(pc.ScreenContains("WAIT FOR INITIALIZATION"));
  ASSERT_TRUE(pc.RunToEnd(10'000'000));
  EXPECT_FALSE(pc.ScreenContains("WARNING - ARQ Code Not Set"));
  EXPECT_TRUE(Settings().AutoCall);
  // Remains empty although K9XYZ was received after "CQ DE".
  EXPECT_TRUE(dorv::contact().HisCall.empty());
}

// The ARQ code is left empty and only the call is set. With neither set, the station call warning
// comes instead, as the test before shows.
TEST(InitialiseTono, ArqCodeWarningComesOnlyWhenTheCallIsSet) {
  harness::Pc pc;
  Scenario() = [] {
    Settings().StationCall = "K1ABC";
    dorv::InitialiseTono();
  };
  pc.Start(linktest::ScenarioMain);
  // The limit is long because the warning comes only after all commands, their pauses and the 6 s
  // wait.
  ASSERT_TRUE(
      pc.RunUntil([&] { return pc.ScreenContains("WARNING - ARQ Code Not Set"); }, 15'000'000));
  ASSERT_TRUE(pc.RunToEnd(10'000'000));
}

// Both codes are set, so no warning delays the second call, and its prompt is the next thing that
// stops the program.
TEST(InitialiseTono, LaterRunsWaitForTheUnitToBeRepowered) {
  harness::Pc pc;
  Scenario() = [] {
    Settings().StationCall = "K1ABC";
    Settings().ArqCode = "KABC";
    dorv::InitialiseTono();
    dorv::InitialiseTono();
  };
  pc.Start(linktest::ScenarioMain);
  ASSERT_TRUE(pc.RunUntil([&] { return pc.ScreenContains("Re-Power TONO Then Press Any Key"); },
                          20'000'000));
  // The first run went through without asking.
  const std::string first_run = pc.line().SentBytes();
  EXPECT_TRUE(first_run.ends_with("\x1B?"));

  pc.MouseMove(0, 50);  // movement is not an answer
  pc.RunMs(500);
  // The first movement was vertical, this one is horizontal; neither axis may count as a key.
  pc.MouseMove(40, 0);
  pc.RunMs(500);
  EXPECT_TRUE(pc.ScreenContains("Re-Power TONO Then Press Any Key"));
  EXPECT_EQ(pc.line().SentBytes(), first_run);

  pc.Type("x");
  ASSERT_TRUE(pc.RunUntil([&] { return pc.ScreenContains("WAIT FOR INITIALIZATION"); }, 1'000'000));
  EXPECT_FALSE(pc.ScreenContains("Re-Power"));
  ASSERT_TRUE(pc.RunToEnd(20'000'000));
  // After the key the second run repeats the first byte for byte; the prompt itself puts nothing
  // on the line.
  EXPECT_EQ(pc.line().SentBytes(), first_run + first_run);
  // The 'x' was used up by the prompt and is not left over as typed input for the main loop.
  EXPECT_EQ(pc.keys_waiting(), 0u);
}

// keys holds BIOS key codes in the order pressed; sent is everything that goes out on the line,
// without a closing CR.
struct DirectCommandCase {
  const char* name;
  std::vector<uint16_t> keys;
  std::string sent;
};

class EnterTonoCommandTest : public ::testing::TestWithParam<DirectCommandCase> {};

// The keys are pressed only once the prompt is up, and the entry must then end within one
// simulated second.
TEST_P(EnterTonoCommandTest, SendsEscAndTheTypedLetters) {
  const DirectCommandCase& c = GetParam();
  harness::Pc pc;
  Scenario() = [] { dorv::EnterTonoCommand(); };
  pc.Start(linktest::ScenarioMain);
  ASSERT_TRUE(
      pc.RunUntil([&] { return pc.ScreenContains("Enter Tono Command: [Esc]+"); }, 1'000'000));
  for (const uint16_t k : c.keys) pc.Key(k);
  ASSERT_TRUE(pc.RunToEnd(1'000'000));
  EXPECT_EQ(pc.line().SentBytes(), c.sent);
  EXPECT_EQ(pc.Row(25).find("Enter Tono Command"), std::string::npos) << pc.Row(25);
}

using harness::key::Char;
using harness::key::kEnter;
using harness::key::kEsc;

// "\x1B" and "AB" are separate literals because A and B are hex digits, which the escape would
// otherwise swallow; M in the last case is not one. That case types six characters: m1xyz is
// taken, the q is dropped, and Enter still sends the entry.
INSTANTIATE_TEST_SUITE_P(
    Entries, EnterTonoCommandTest,
    ::testing::Values(DirectCommandCase{"TypedLettersUpperCased",
                                        {Char('a'), Char('b'), kEnter},
                                        "\x1B"
                                        "AB"},
                      DirectCommandCase{"EscSendsNothing", {Char('a'), kEsc}, ""},
                      DirectCommandCase{"EmptyEntrySendsEscAlone", {kEnter}, "\x1B"},
                      DirectCommandCase{"AtMostFiveCharacters",
                                        {Char('m'), Char('1'), Char('x'), Char('y'), Char('z'),
                                         Char('q'), kEnter},
                                        "\x1BM1XYZ"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
