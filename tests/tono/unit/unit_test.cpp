/*
 * Runs a unit on virtual time against a simulated band and checks what the PC at its serial line
 * would see: echo, answers, modem lines, settings, AMTOR links and contacts with stations. Each
 * test makes its own UnitDriver, types bytes with Send, lets time pass with RunFor or RunUntil,
 * then reads the received bytes and the unit's state. Send itself advances the clock by one line
 * character per byte, so typing takes time too. Received bytes pile up in one list, so a test that
 * wants only later text notes the list's size and reads from there. Most outcomes on a busy band
 * hang on the seed given to the driver.
 */
#include "tono/unit/unit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/tono/unit_driver.h"
#include "tono/band/stations.h"
#include "tono/unit/status_text.h"

namespace tono {
namespace {

// A start bit, five data bits and one and a half stop bits make 7.5 units; at 45.45 baud that is
// 7.5 / 45.45 s = 165,016 us. The pace checks compare for equality, so the rounding matters.
constexpr uint64_t kBaudotCharUs = 165'016;

// Arrival times of every received byte equal to c, in order of arrival. It looks at the value
// alone, so a test has to pick a character that occurs nowhere else in what it receives.
std::vector<uint64_t> TimesOf(const UnitDriver& d, char c) {
  std::vector<uint64_t> times;
  for (const ReceivedByte& r : d.got) {
    if (r.byte.value == static_cast<uint8_t>(c)) times.push_back(r.at_us);
  }
  return times;
}

// CR alone, LF alone and the pair CR LF each count as one line end and are echoed as CR LF. After
// the D come CR LF, CR LF and LF, which makes three line ends, not five. The 15 echoed characters
// need about 2.5 s at 165 ms each, well inside the 5 s.
TEST(UnitTest, EchoesWhatGoesOnAirWithCrLfLineEnds) {
  UnitDriver d;
  d.Send("AB\rC\nD\r\n\r\n\nE\t");
  d.RunFor(5 * kSecond);
  EXPECT_EQ(d.Text(), "AB\r\nC\r\nD\r\n\r\n\r\nE");
  EXPECT_FALSE(d.unit.transmitter().Keyed());  // the TAB ended the over
}

// One mode to time: setup is the command that selects it, empty for the power-on mode, and char_us
// is the exact gap expected between two characters.
struct PaceCase {
  const char* name;
  std::string setup;
  uint64_t char_us;
};

TEST(UnitTest, CharactersLeaveAtTheModesPace) {
  // The gaps follow from the codes: 7.5 units at 75 baud and 11 units at 110 baud both give 100
  // ms, and 20 words of five characters a minute are 100 characters, or 600 ms each.
  const std::vector<PaceCase> cases = {
      {"BAUDOT 45.45", "", kBaudotCharUs},
      {"BAUDOT 75", "\x1bS075", 100'000},
      {"ASCII 110", "\x1bM1", 100'000},
      {"CW 20 wpm", "\x1bM7", 600'000},
  };
  for (const PaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    UnitDriver d;
    d.Send(c.setup);
    d.RunFor(200 * kMs);
    // The four bytes arrive within about 33 ms, less than one character on air in any of these
    // modes, so the gaps measured below are the transmitter's pace and not the typing's.
    d.Send("XXXX");
    d.RunFor(5 * kSecond);
    const std::vector<uint64_t> t = TimesOf(d, 'X');
    // Must stop the test when it fails: with fewer than two times the loop below would compare
    // nothing and pass.
    ASSERT_EQ(t.size(), 4u);
    for (std::size_t i = 1; i < t.size(); ++i) EXPECT_EQ(t[i] - t[i - 1], c.char_us);
  }
}

TEST(UnitTest, AmtorFecSendsBlocksOfThreeAfterIdle) {
  UnitDriver d;
  // The literal is split because a hex escape takes in every hex digit after it: written in one
  // piece, ESC followed by B would read as the single escape 1bB. The same goes for the other
  // split commands, whose next character is a digit or a letter from A to F.
  d.Send(
      "\x1bM4\x1b"
      "B");
  d.RunFor(6 * kSecond);  // FEC idle: nothing to show
  EXPECT_EQ(d.Text(), "");
  EXPECT_TRUE(d.unit.transmitter().Keyed());
  d.Send("ABCDEF\t");
  d.RunFor(3 * kSecond);
  // An assertion rather than an expectation, since the lines below index the received bytes up to
  // the fourth.
  ASSERT_EQ(d.Text(), "ABCDEF");
  EXPECT_EQ(d.got[0].at_us, d.got[2].at_us - 2 * kLineCharUs);  // one block, line-paced
  // The first characters of two successive blocks lie one block time apart, although the three
  // within a block reach the PC back to back.
  EXPECT_EQ(d.got[3].at_us - d.got[0].at_us, kAmtorBlockUs);
  EXPECT_EQ(d.unit.amtor_state(), AmtorState::kStandby);  // the TAB ended FEC
}

TEST(UnitTest, AmtorStandbyHoldsTextAndKillDropsIt) {
  UnitDriver d;
  d.Send("\x1bM4HELLO");
  d.RunFor(3 * kSecond);
  EXPECT_EQ(d.Text(), "");
  // All five letters wait in the transmitter: in standby they are neither sent nor lost, and the
  // FEC start below releases them.
  EXPECT_EQ(d.unit.transmitter().Used(), 5u);
  d.Send(
      "\x1b"
      "B");
  // Long enough for the first block of three, too short for the remaining LO to be echoed. That
  // leaves text for the kill to drop.
  d.RunFor(500 * kMs);
  EXPECT_EQ(d.Text(), "HEL");
  d.Send("\x1bW");  // kill the transmitter: no more goes out
  d.RunFor(3 * kSecond);
  EXPECT_EQ(d.Text(), "HEL");
  EXPECT_EQ(d.unit.amtor_state(), AmtorState::kStandby);
  EXPECT_FALSE(d.unit.transmitter().Keyed());
  EXPECT_EQ(d.unit.transmitter().Used(), 0u);
}

TEST(UnitTest, KillOutsideAmtorIsCanThenTab) {
  UnitDriver d;
  // Ten characters take about 83 ms to type, half of one Baudot character on air, so nearly all of
  // them are still in the buffer when CAN arrives. The TAB then ends the over.
  d.Send("ABCDEFGHIJ");
  d.Send("\x18\t");
  d.RunFor(5 * kSecond);
  // Only what was on air by then was echoed; the transmitter is off.
  EXPECT_LT(d.Text().size(), 3u);
  EXPECT_FALSE(d.unit.transmitter().Keyed());
}

TEST(UnitTest, CtsHoldsWhileTheBufferIsFullAndComesBackAsItDrains) {
  UnitDriver d;
  int sent = 0;
  // Typing outruns the air by about twenty to one (8.3 ms against 165 ms a character), so the
  // buffer must fill. The limit of 1000 keeps the loop finite should CTS never drop.
  while (d.unit.Modem().cts && sent < 1000) {
    d.Send("Q");
    ++sent;
  }
  ASSERT_FALSE(d.unit.Modem().cts);
  // CTS goes off when the free space falls below kCtsOffBelowFree, so at least size minus that
  // limit plus one characters are in use.
  EXPECT_GE(d.unit.transmitter().Used(),
            Transmitter::kBufferSize - Transmitter::kCtsOffBelowFree + 1);
  // On air at 6 characters a second: CTS is back once less than half remains.
  uint64_t waited_us = 0;
  while (!d.unit.Modem().cts && waited_us < 60 * kSecond) {
    d.RunFor(100 * kMs);
    waited_us += 100 * kMs;
  }
  EXPECT_TRUE(d.unit.Modem().cts);
  // The level that brings CTS back is separate from the one that drops it; the gap between them is
  // what the 15 s below measures, since a single threshold would return CTS after a character or
  // so.
  EXPECT_LT(d.unit.transmitter().Used(), Transmitter::kCtsOnBelowUsed);
  EXPECT_GT(waited_us, 15 * kSecond);  // about 113 characters at 45 baud
  EXPECT_TRUE(d.unit.Modem().dsr && d.unit.Modem().dcd);
}

TEST(UnitTest, NothingIsSentWhileRtsOrDtrIsOff) {
  // Each line is dropped on its own, so the test shows that either one is enough to hold the
  // output.
  for (const auto& [dtr, rts] : {std::pair{true, false}, std::pair{false, true}}) {
    UnitDriver d;
    d.unit.SetControl(dtr, rts);
    d.Send("\x1b?ABC");
    d.RunFor(5 * kSecond);
    EXPECT_EQ(d.Text(), "");
    d.unit.SetControl(true, true);
    const uint64_t on_at = d.now;
    d.RunFor(5 * kSecond);
    const std::string text = d.Text();
    // rfind with position 0 can match only at the very start, so this is a starts-with test. The
    // same form is used further down.
    EXPECT_EQ(text.rfind("\r\nTHETA-777", 0), 0u);  // the answer, then the echo
    EXPECT_EQ(text.substr(text.size() - 3), "ABC");
    EXPECT_GE(d.got.front().at_us, on_at);
    // What piled up while the line was held must come out one character time apart, not in a burst
    // when the line comes back.
    for (std::size_t i = 1; i < d.got.size(); ++i) {
      EXPECT_GE(d.got[i].at_us - d.got[i - 1].at_us, kLineCharUs);  // line pace
    }
  }
}

// The bytes typed and a condition on the settings afterwards. Each case starts from a fresh unit,
// so it is judged against the power-on settings.
struct StateCase {
  std::string bytes;
  std::function<bool(const UnitSettings&)> holds;
};

TEST(UnitTest, SettingsFollowEveryCommand) {
  // A command whose result equals the power-on state needs another one before it: M3 follows M7
  // because the unit starts in BAUDOT, and K5 follows K6. O1 typed twice shows that it toggles.
  // The J entries are closed by a second ESC, while the F and H codes end after their four
  // letters.
  const std::vector<StateCase> cases = {
      {"\x1bM0", [](auto& s) { return s.mode == UnitMode::kAuto; }},
      {"\x1bM1", [](auto& s) { return s.mode == UnitMode::kAscii; }},
      {"\x1bM4", [](auto& s) { return s.mode == UnitMode::kAmtor; }},
      {"\x1bM5", [](auto& s) { return s.mode == UnitMode::kAmtorL; }},
      {"\x1bM6", [](auto& s) { return s.mode == UnitMode::kBitInv; }},
      {"\x1bM7", [](auto& s) { return s.mode == UnitMode::kCw; }},
      {"\x1bM7\x1bM3", [](auto& s) { return s.mode == UnitMode::kBaudot; }},
      {"\x1bT6", [](auto& s) { return s.tone_digit == '6'; }},
      {"\x1bO1", [](auto& s) { return s.rx_inverted && !s.tx_inverted; }},
      {"\x1bO2", [](auto& s) { return s.tx_inverted && !s.rx_inverted; }},
      {"\x1bO1\x1bO1", [](auto& s) { return !s.rx_inverted; }},
      {"\x1bS045", [](auto& s) { return !s.speed_auto && s.speed_centibaud == 4500; }},
      {"\x1bS45.5", [](auto& s) { return s.speed_centibaud == 4550; }},
      {"\x1bS999", [](auto& s) { return s.speed_auto; }},  // not a speed: ignored
      {"\x1bS045\x1bSA", [](auto& s) { return s.speed_auto; }},
      {"\x1bG10110", [](auto& s) { return s.bit_pattern == "10110"; }},
      {"\x1bJCABCD\x1b", [](auto& s) { return s.selcal_on_code == "ABCD"; }},
      {"\x1bJDWXYZ\x1b", [](auto& s) { return s.selcal_off_code == "WXYZ"; }},
      {"\x1bJEK1ABC\x1b", [](auto& s) { return s.station_call == "K1ABC"; }},
      {"\x1b"
       "FKABC",
       [](auto& s) { return s.selfec_code == "KABC"; }},
      {"\x1bHKABC", [](auto& s) { return s.arq_code == "KABC"; }},
      {"\x1bK6", [](auto& s) { return s.anti_noise; }},
      {"\x1bK6\x1bK5", [](auto& s) { return !s.anti_noise; }},
      {"\x1bK3", [](auto& s) { return s.us_on_space; }},
      {"\x1bK1", [](auto& s) { return s.k1; }},
      {"\x1bX", [](auto& s) { return s.lower_case; }},
      {"\x1bV", [](auto& s) { return s.amtor_delay; }},
      {"\x1b"
       "4",
       [](auto& s) { return s.wru; }},
      {"\x1bL0", [](auto& s) { return s.line_digit == '0'; }},
      {"\x1b"
       "C",
       [](auto& s) { return s.selcal_on; }},
      {"\x1b/", [](auto& s) { return s.diddle; }},
      {"\x1bZZ", [](auto& s) { return s.mode == UnitMode::kBaudot; }},  // unknown
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    UnitDriver d;
    d.Send(c.bytes);
    d.RunFor(500 * kMs);
    EXPECT_TRUE(c.holds(d.unit.settings()));
    EXPECT_EQ(d.unit.transmitter().Used(), 0u);  // no command leaks into the text
    EXPECT_FALSE(d.unit.transmitter().Keyed());
  }
}

TEST(UnitTest, StatusAnswerShowsTheSettings) {
  UnitDriver d;
  d.Send("\x1bM1");
  d.RunFor(125 * kMs);
  d.Send("\x1bT6");
  d.RunFor(125 * kMs);
  d.Send("\x1bJEK1ABC\x1b");
  d.RunFor(125 * kMs);
  d.Send("\x1bHKABC");
  d.RunFor(125 * kMs);
  d.Send("\x1b?");
  // Time for about 240 characters at line pace; the answer comes no faster than that.
  d.RunFor(2 * kSecond);
  const std::string text = d.Text();
  for (const char* part :
       {"MODE ASCII", "110 BD AUTO", "SHIFT 850 HIGH", "CALL K1ABC", "ARQ KABC", "SELCAL OFF"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  }
  EXPECT_EQ(text.rfind("\r\n", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  std::size_t line_start = 0;
  // Measures each line from its first character to its CR, at most 78; i + 2 steps over the CR LF.
  // The answer opens with CR LF, so the first round measures an empty line and moves line_start to
  // 2.
  for (std::size_t i = text.find('\r'); i != std::string::npos; i = text.find('\r', i + 1)) {
    EXPECT_LE(i - line_start, 78u);
    line_start = i + 2;
  }
}

// DORV777's initialisation for a saved AMTOR mode, with its pauses: the unit takes
// every setting, transmits nothing and answers the closing ESC "?".
TEST(UnitTest, SurvivesTheInitialisationAndAnswersItsStatusRequest) {
  UnitDriver d;
  const std::vector<std::string> steps = {"\x18",
                                          "\x1bO1",
                                          "\x1bO2",
                                          "\x1bK1",
                                          "\x1bM4",
                                          "\x1bT1",
                                          "\x1bJEK1ABC\x1b",
                                          "\x1bL0",
                                          "\x1bJCABCD\x1b",
                                          "\x1bJDWXYZ\x1b",
                                          "\x1b"
                                          "FKABC",
                                          "\x1bHKABC",
                                          "\x1bK3",
                                          "\x1bK6"};
  for (const std::string& step : steps) {
    d.Send(step);
    d.RunFor(125 * kMs);
  }
  d.RunFor(2 * kSecond);
  // The second ESC K1 undoes the one in the steps above, because the command toggles; the check on
  // k1 below relies on it.
  for (const std::string& step : {std::string("\x18"), std::string("\x1bK1")}) {
    d.Send(step);
    d.RunFor(125 * kMs);
  }
  EXPECT_EQ(d.Text(), "");
  d.Send("\x1b?");
  d.RunFor(6 * kSecond);
  const UnitSettings& s = d.unit.settings();
  EXPECT_EQ(s.mode, UnitMode::kAmtor);
  EXPECT_TRUE(s.rx_inverted && s.tx_inverted && s.us_on_space && s.anti_noise);
  EXPECT_FALSE(s.k1);  // switched twice
  EXPECT_EQ(s.station_call, "K1ABC");
  // Joined in the order of the four codes, so a code stored in the wrong field shows up, except
  // between the last two, which are both KABC.
  EXPECT_EQ(s.selcal_on_code + s.selcal_off_code + s.selfec_code + s.arq_code, "ABCDWXYZKABCKABC");
  EXPECT_EQ(d.unit.amtor_state(), AmtorState::kStandby);
  EXPECT_FALSE(d.unit.transmitter().Keyed());
  const std::string text = d.Text();
  EXPECT_EQ(text.rfind("\r\nTHETA-777 MODE AMTOR ", 0), 0u) << text;
  EXPECT_NE(text.find("ANTI-NOISE ON USOS ON"), std::string::npos) << text;
  // A SEL-FEC call shows in the status with its code.
  const std::size_t mark = d.got.size();
  // ESC C alone is the SELCAL switch in the settings table above; here, in AMTOR and followed by
  // four letters, it places a call to WRTY instead. The last check makes sure that it did not do
  // both.
  d.Send(
      "\x1b"
      "CWRTY");
  d.RunFor(500 * kMs);
  d.Send("\x1b?");
  d.RunFor(6 * kSecond);
  EXPECT_NE(d.Text(mark).find("AMTOR FEC TO WRTY"), std::string::npos) << d.Text(mark);
  EXPECT_FALSE(d.unit.settings().selcal_on);  // it was not the SELCAL switch
}

TEST(UnitTest, TestTextsGoOnAirAndUnkeyAfterwards) {
  UnitDriver d;
  d.Send("\x1bJEK1ABC\x1b");
  d.RunFor(125 * kMs);
  d.Send("\x1bQ");
  // The text is 67 characters with its line ends, about 11 s at 165 ms each, so the unit has had
  // time to finish and unkey without a TAB from the PC.
  d.RunFor(20 * kSecond);
  EXPECT_EQ(d.Text(), "\r\nTHE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890 DE K1ABC\r\n");
  EXPECT_FALSE(d.unit.transmitter().Keyed());
  // Keeps the end of what has arrived so far; Text(mark) then holds only what comes later. The
  // identification is ten characters of Morse, about 6 s of the 10 s allowed.
  const std::size_t mark = d.got.size();
  d.Send("\x1bI");
  d.RunFor(10 * kSecond);
  EXPECT_EQ(d.Text(mark), "DE K1ABC\r\n");
  EXPECT_EQ(d.got[mark + 1].at_us - d.got[mark].at_us, kCwCharUs);  // Morse, in BAUDOT
  const std::size_t ry = d.got.size();
  d.Send("\x1bY");
  d.RunFor(20 * kSecond);
  EXPECT_NE(d.Text(ry).find("RYRYRYRYRYRY"), std::string::npos);
}

TEST(UnitTest, ReceiveOnlyModesTransmitNothing) {
  // ESC Q and ESC Y are typed as well as plain text, because the test texts must not get round the
  // mode. In the failure message, mode + 1 leaves out the unprintable ESC.
  for (const char* mode : {"\x1bM0", "\x1bM5", "\x1bM6"}) {
    UnitDriver d;
    d.Send(mode);
    d.Send("TEXT\x1bQ\x1bY");
    d.RunFor(10 * kSecond);
    EXPECT_EQ(d.Text(), "") << mode + 1;
    EXPECT_FALSE(d.unit.transmitter().Keyed());
  }
}

// An AMTOR station ready for links: mode, own call and code set.
void SetUpAmtor(UnitDriver& d) {
  d.Send("\x1bM4");
  d.RunFor(125 * kMs);
  d.Send("\x1bJEK1ABC\x1b");
  d.RunFor(125 * kMs);
  d.Send("\x1bHKABC");
  d.RunFor(125 * kMs);
}

// The power switch, off and on: whatever the PC set, linked or sending, the unit is as
// at power-on and answers as such.
TEST(UnitTest, PowerCycleBringsBackThePowerOnState) {
  UnitDriver d({5, false});
  SetUpAmtor(d);
  d.Send("\x1bK3\x1bK6\x1bK1\x1bX\x1bS050");
  d.Send(
      "\x1b"
      "A" +
      DeriveArqCode("G4FKX"));
  d.Send("G4FKX DE K1ABC GA+?");
  // Long enough for the call to be answered and for the held text to start, so the power goes off
  // with a link up and an over under way, the state with the most to clear.
  d.RunFor(BandAir::kArqAnswerUs + kSecond);
  ASSERT_EQ(d.unit.amtor_state(), AmtorState::kIss);
  ASSERT_TRUE(d.unit.transmitter().Keyed());

  d.unit.PowerCycle();
  // A default-constructed settings object is the reference, so the expected values are not
  // repeated here. Comparing status texts covers the settings that the status shows.
  const UnitSettings power_on;
  EXPECT_EQ(StatusText(d.unit.settings(), d.unit.amtor_state(), ""),
            StatusText(power_on, AmtorState::kStandby, ""));
  EXPECT_FALSE(d.unit.transmitter().Keyed());
  EXPECT_TRUE(d.unit.transmitter().Empty());
  EXPECT_EQ(d.band.contact_station(), -1) << "the link went down with the power";
  const std::size_t mark = d.got.size();
  d.RunFor(5 * kSecond);
  EXPECT_EQ(d.Text(mark), "") << "nothing of the link or the over comes after";
  d.Send("\x1b?");
  d.RunFor(2 * kSecond);
  EXPECT_EQ(d.Text(mark), StatusText(power_on, AmtorState::kStandby, ""));
}

TEST(UnitTest, ArqCallToAKnownCodeLinksWithChangeOvers) {
  UnitDriver d({5, false});
  SetUpAmtor(d);
  const std::string code = DeriveArqCode("G4FKX");
  d.Send(
      "\x1b"
      "A" +
      code);
  // The fourth letter of the code starts the call at once; no further character closes the
  // command.
  EXPECT_EQ(d.unit.amtor_state(), AmtorState::kCalling);
  d.Send("G4FKX DE K1ABC K1ABC GA+?");  // typed while the call goes out: held
  d.RunFor(BandAir::kArqAnswerUs);
  ASSERT_EQ(d.unit.amtor_state(), AmtorState::kIss);
  // The unit's own "+?" gives the link away once it has gone out. RunUntil looks every 100 ms, and
  // by the time it finds the echo the unit must already be on the receiving side.
  ASSERT_TRUE(d.RunUntil("+?", 10 * kSecond));
  EXPECT_EQ(d.Text(), "G4FKX DE K1ABC K1ABC GA+?");  // own text, echoed
  EXPECT_EQ(d.unit.amtor_state(), AmtorState::kIrs);

  // The station's over follows, and its "+?" hands the link back.
  const std::size_t mark = d.got.size();
  ASSERT_TRUE(d.RunUntil("+?", 60 * kSecond, mark));
  const std::string reply = d.Text(mark);
  EXPECT_NE(reply.find("K1ABC DE G4FKX"), std::string::npos) << reply;
  EXPECT_EQ(d.unit.amtor_state(), AmtorState::kIss);

  // Own text again; the TAB at its end takes the link down.
  const std::size_t own = d.got.size();
  d.Send("73 SK\t");
  d.RunFor(5 * kSecond);
  EXPECT_EQ(d.Text(own), "73 SK");
  EXPECT_EQ(d.unit.amtor_state(), AmtorState::kStandby);
  EXPECT_FALSE(d.unit.transmitter().Keyed());
}

TEST(UnitTest, ArqCallToAnUnknownCodeGivesUp) {
  UnitDriver d({5, false});
  SetUpAmtor(d);
  d.Send(
      "\x1b"
      "AZZZZ");
  d.Send("HELLO GA+?");
  // The call began before HELLO was typed, so a full timeout from here is sure to run past its
  // end.
  d.RunFor(Unit::kArqCallTimeoutUs);
  EXPECT_EQ(d.unit.amtor_state(), AmtorState::kStandby);
  EXPECT_EQ(d.Text().find("+?"), std::string::npos);
  EXPECT_EQ(d.Text().find("HELLO"), std::string::npos);  // nothing went out
}

TEST(UnitTest, BreakInTakesTheLinkFromTheOtherSide) {
  UnitDriver d({5, false});
  SetUpAmtor(d);
  d.Send(
      "\x1b"
      "A" +
      DeriveArqCode("VK3AMT"));
  d.Send("VK3AMT DE K1ABC GA+?");
  ASSERT_TRUE(d.RunUntil("+?", 20 * kSecond));
  // Taken after the unit's own over, whose text also contains DE; from here on a DE can only be
  // the station's.
  const std::size_t mark = d.got.size();
  ASSERT_TRUE(d.RunUntil("DE", 20 * kSecond, mark));  // the station is sending
  // With a link up in AMTOR, ESC / takes over the sending side, while in the settings table, in
  // BAUDOT, it switches diddle on. The state has to change as soon as it is typed, without waiting
  // for the station's over to end.
  d.Send("\x1b/");
  EXPECT_EQ(d.unit.amtor_state(), AmtorState::kIss);
  const std::size_t cut = d.got.size();
  d.RunFor(20 * kSecond);
  EXPECT_EQ(d.Text(cut), "");  // its over was cut off
}

// Sends an over (ending in TAB) and returns what the unit received in the minute
// after it went off the air.
std::string SendOverAndListen(UnitDriver& d, const std::string& over) {
  // The over must end in TAB, or an RTTY unit stays keyed and the wait runs to its limit of 1200
  // steps of 100 ms, two minutes. The mark is set only after unkeying, which keeps the unit's own
  // echo out of the result.
  d.Send(over);
  for (int i = 0; i < 1200 && d.unit.transmitter().Keyed(); ++i) d.RunFor(100 * kMs);
  EXPECT_FALSE(d.unit.transmitter().Keyed());
  const std::size_t mark = d.got.size();
  d.RunFor(60 * kSecond);
  return d.Text(mark);
}

TEST(UnitTest, CqFromThePcIsAnsweredWithTheCallerAfterDe) {
  // Several seeds, since the seed settles how the band behaves; the check below therefore accepts
  // any station the band knows instead of one fixed call.
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    UnitDriver d({seed, false});
    d.Send("\x1bJEK1ABC\x1b");
    d.RunFor(125 * kMs);
    const std::string reply =
        SendOverAndListen(d, "     \r\r\nCQ CQ CQ DE K1ABC K1ABC K1ABC \r\n  K K K\r\n\t");
    const std::size_t de = reply.find("K1ABC DE ");
    ASSERT_NE(de, std::string::npos) << reply;
    // "K1ABC DE " is 9 characters, so rest begins with the caller's sign, and the sign ends at the
    // next space: "K1ABC DE DL2ZAM K" gives DL2ZAM.
    const std::string rest = reply.substr(de + 9);
    const std::string call = rest.substr(0, rest.find(' '));
    EXPECT_GE(FindStationByCall(call), 0) << call;
  }
}

TEST(UnitTest, AStationAnswersACallToItsCallSign) {
  UnitDriver d({9, false});
  d.Send("\x1bM1");  // in ASCII this time
  const std::string first = SendOverAndListen(d, "\r\nDL2ZAM DE W9XYZ W9XYZ K\r\n\t");
  EXPECT_NE(first.find("W9XYZ DE DL2ZAM"), std::string::npos) << first;
  EXPECT_NE(first.find("NAME IS KLAUS"), std::string::npos) << first;
  // The contact goes on: the next over gets the next part of it.
  const std::string second = SendOverAndListen(d, "\r\nR R DL2ZAM DE W9XYZ FB K\r\n\t");
  EXPECT_NE(second.find("R R W9XYZ DE DL2ZAM"), std::string::npos) << second;
}

TEST(UnitTest, AmtorCqIsAnsweredByAnArqCallToTheOwnCode) {
  UnitDriver d({4, false});
  SetUpAmtor(d);
  d.Send(
      "\x1b"
      "B");
  d.RunFor(2 * kSecond);
  d.Send("\rCQ CQ CQ DE K1ABC K1ABC (KABC) \rSELCAL: KABC  K K K\r\t");
  ASSERT_TRUE(d.RunUntil("SELCAL: KABC", 30 * kSecond));
  // The awaited text is the unit's own echo, with the closing K's and the TAB still to go out.
  // These 2 s let the FEC over end, so that the unit is in standby and can be called.
  d.RunFor(2 * kSecond);
  EXPECT_EQ(d.unit.amtor_state(), AmtorState::kStandby);
  const std::size_t mark = d.got.size();
  // The station calls the code KABC by itself, sends its over and ends it with "+?", which leaves
  // the unit as the sending side without the PC typing anything.
  ASSERT_TRUE(d.RunUntil("+?", 90 * kSecond, mark));
  EXPECT_NE(d.Text(mark).find("K1ABC DE "), std::string::npos) << d.Text(mark);
  EXPECT_EQ(d.unit.amtor_state(), AmtorState::kIss);  // the station handed over
}

TEST(UnitTest, AmtorCallToAnotherCodeIsNotAnswered) {
  UnitDriver d({4, false});
  SetUpAmtor(d);
  d.Send("\x1bHWXYZ");  // the unit listens for WXYZ; the CQ gives KABC
  d.Send(
      "\x1b"
      "B");
  d.Send("\rCQ CQ CQ DE K1ABC K1ABC (KABC) \t");
  ASSERT_TRUE(d.RunUntil("(KABC)", 30 * kSecond));
  d.RunFor(30 * kSecond);
  EXPECT_EQ(d.unit.amtor_state(), AmtorState::kStandby);
}

TEST(UnitTest, TheBandIsTheSameForTheSameSeed) {
  auto band = [](uint32_t seed) {
    UnitDriver d({seed, false});
    // Ten minutes of listening without typing, so that whatever arrives is the band's own doing.
    d.RunFor(600 * kSecond);
    return d.Text();
  };
  const std::string a = band(11);
  EXPECT_NE(a.find("CQ CQ CQ DE "), std::string::npos);
  EXPECT_EQ(a, band(11));
  EXPECT_NE(a, band(12));
}

// Seed 13's first caller is JA1TNO, in the unit's power-on RTTY at 45.45 baud.
TEST(UnitTest, TheFirstCallComesWhenAsked) {
  // The third option sets the time of the first call, here 2 s after the start. The band must keep
  // to it within a second, and nothing may arrive earlier.
  UnitDriver early({13, false, 2 * kSecond});
  ASSERT_TRUE(early.RunUntil("CQ CQ CQ DE", 10 * kSecond));
  EXPECT_GE(early.got.front().at_us, 2 * kSecond);
  EXPECT_LT(early.got.front().at_us, 3 * kSecond);
  // Left to the seed, the first call takes its 40 s at least.
  UnitDriver later({13, false});
  later.RunFor(39 * kSecond);
  EXPECT_EQ(later.Text(), "");
}

TEST(UnitTest, StationTextTricklesAtTheModesPace) {
  UnitDriver d({11, false});
  ASSERT_TRUE(d.RunUntil("CQ CQ CQ DE", 600 * kSecond));
  const std::size_t n = d.got.size();
  // RunUntil looks every 100 ms, less than one Baudot character, so it stops right after the E of
  // DE. The last two bytes are thus neighbours inside one text, with no pause between overs in the
  // gap.
  EXPECT_EQ(d.got[n - 1].at_us - d.got[n - 2].at_us, kBaudotCharUs);
}

TEST(UnitTest, AKeyedUnitHearsNobody) {
  UnitDriver d({11, false});
  ASSERT_TRUE(d.RunUntil("CQ CQ", 600 * kSecond));
  const std::size_t mark = d.got.size();
  d.Send("A");  // keyed in the middle of the station's CQ; idle RTTY stays keyed
  // The same ten minutes in which a listening unit with this seed hears a CQ; here only the unit's
  // own A may appear.
  d.RunFor(600 * kSecond);
  EXPECT_EQ(d.Text(mark), "A");
  d.Send("\t");
  EXPECT_TRUE(d.RunUntil("CQ CQ CQ DE", 600 * kSecond, mark));
}

TEST(UnitTest, AQuietBandSendsNothingUnasked) {
  UnitDriver d({11, true});
  d.RunFor(600 * kSecond);
  EXPECT_EQ(d.Text(), "");
  const std::string reply = SendOverAndListen(d, "CQ CQ CQ DE K1ABC K1ABC K\r\n\t");
  EXPECT_EQ(reply, "");
  d.Send(
      "\x1bM4\x1b"
      "AWRTY");
  // The quiet band must leave an ARQ call unanswered too, so the unit gives up and goes back to
  // standby.
  d.RunFor(Unit::kArqCallTimeoutUs);
  EXPECT_EQ(d.unit.amtor_state(), AmtorState::kStandby);
}

TEST(UnitTest, ThePcAtAnotherSpeedGetsGarbageAndIsNotUnderstood) {
  UnitDriver d;
  // Changes only the PC's side of the line; the unit keeps its own speed, so the bytes reach it
  // misread.
  d.unit.Configure({2400, 8, pc::Parity::kNone, 1});
  d.Send("\x1b?");
  d.RunFor(2 * kSecond);
  EXPECT_EQ(d.Text(), "");  // the unit read garbage, not ESC "?"
  d.unit.Configure(kUnitLine);
  d.Send("ABC");
  // The three characters were typed at the right speed and are on their way out. On air they take
  // about half a second, so after 100 ms part of the echo is still to come and meets the PC at the
  // wrong speed.
  d.RunFor(100 * kMs);
  d.unit.Configure({2400, 8, pc::Parity::kNone, 1});
  d.RunFor(2 * kSecond);
  ASSERT_FALSE(d.got.empty());
  bool framing_error = false;
  // One framing error among the received bytes is enough: a misread byte can still happen to end
  // in a valid stop bit.
  for (const ReceivedByte& r : d.got) framing_error |= r.byte.framing_error;
  EXPECT_TRUE(framing_error);
  EXPECT_EQ(d.Text().find("ABC"), std::string::npos);
}

TEST(UnitTest, ReceivedCaseToggleShowsStationsInLowerCase) {
  UnitDriver d({11, false});
  d.Send("\x1bX");
  // The same seed gives an upper-case CQ in the tests above, so the lower case here comes from ESC
  // X.
  ASSERT_TRUE(d.RunUntil("cq cq cq de", 600 * kSecond));
}

}  // namespace
}  // namespace tono
