// A contact against the unit stand-in with a band: a station's CQ is received and its
// call captured, the typed reply goes to the unit under CTS, the unit's echo of it
// comes back into the receive window, and the station answers the reply.
#include <gtest/gtest.h>

#include <string>

#include "dorv777/link/tono_commands.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/contact.h"
#include "dorv777/traffic/receive_window.h"
#include "tests/dorv777/program_under_test.h"
#include "tests/scenarios/sim_pc.h"
#include "tono/band/stations.h"

namespace {

using simtest::kSecond_us;
using simtest::SimPc;

// Seed 39: the band's first CQ comes after about 43 s, from W7RTY, an RTTY station at
// 45.45 baud (the unit's power-on mode and speed, which DORV777's BAUDOT keeps), long
// before any static (band.cpp draws the CQ time, then the static's time, then the
// station).
constexpr uint32_t kEarlyCqSeed = 39;

TEST(ContactSimTest, CqCapturedReplySentUnderCtsEchoedAndAnswered) {
  SimPc sim({kEarlyCqSeed, false});
  sim.pc.WriteFile("DORV777.CFG", simtest::SetupFile(simtest::Station(dorv::kBaudot)));
  dorv777_test::StartToMainLoop(sim.pc);

  const dorv::ContactState& rx = dorv::contact();
  ASSERT_TRUE(sim.pc.RunUntil([&] { return !rx.HisCall.empty(); }, 60 * kSecond_us, 100'000))
      << "no CQ was captured";
  const std::string call = rx.HisCall.str();
  ASSERT_GE(tono::FindStationByCall(call), 0) << call << " is no station of the band";
  EXPECT_EQ(rx.HisArqCode.str(), tono::DeriveArqCode(call)) << "the code the band uses for it";
  sim.pc.RunMs(2000);  // the rest of the CQ
  EXPECT_GT(simtest::ReceiveWindowRowWith(sim.pc, "CQ CQ CQ DE " + call + " " + call + " K"), 0);
  const std::string screen = sim.pc.ScreenBytes();
  EXPECT_EQ(screen.substr(15 * 80 + 34, 15), "F1\x1A" + call + std::string(12 - call.size(), ' '))
      << "the his-call field of the status row";

  const std::size_t before_reply = sim.tap.handed().size();
  const std::string first_line = call + " DE DL1ABC GA OM TNX FER CALL";
  const std::string second_line = "UR RST 599 599 BK";
  sim.pc.Type(first_line + "\r" + second_line);
  sim.pc.RunMs(500);
  EXPECT_EQ(sim.tap.handed().size(), before_reply) << "receiving: typed text is held";
  sim.pc.F(2);
  sim.pc.RunMs(200);
  EXPECT_NE(sim.pc.Row(16).find("TB\xE2\x86\x92Xfer"), std::string::npos);
  sim.pc.F(2);  // end of the over: the TAB goes behind the text
  const std::string reply = first_line + "\r\n" + second_line + "\t";
  ASSERT_TRUE(
      sim.pc.RunUntil([&] { return sim.tap.HandedBytes(before_reply) == reply; }, 5 * kSecond_us))
      << "the unit got: " << sim.tap.HandedBytes(before_reply);
  for (std::size_t i = before_reply; i < sim.tap.handed().size(); ++i) {
    EXPECT_TRUE(sim.tap.handed()[i].cts) << "byte " << i - before_reply << " came without CTS";
  }

  // The unit sends at 45 baud and echoes what goes on air.
  ASSERT_TRUE(sim.pc.RunUntil(
      [&] { return simtest::RingText().find(first_line + second_line) != std::string::npos; },
      20 * kSecond_us, 100'000));
  sim.pc.RunMs(500);
  const int echo_row = simtest::ReceiveWindowRowWith(sim.pc, first_line);
  ASSERT_GT(echo_row, 0);
  EXPECT_EQ(simtest::ReceiveWindowRows(sim.pc)[static_cast<std::size_t>(echo_row - 1)],
            second_line);
  // Outside an AMTOR link the own-text mark stays 0, so the echo has the colour of all
  // received text.
  const config::ConfigSettings& cfg = dorv::ConfigBlock.Settings;
  EXPECT_EQ(sim.pc.Attr(1, echo_row - 1), cfg.OverallBackground << 4 | cfg.RxTextForeground);
  EXPECT_NE(sim.pc.Row(16).find("TB\xE2\x86\x92Hold"), std::string::npos);

  ASSERT_TRUE(sim.pc.RunUntil(
      [&] { return simtest::RingText().find("DL1ABC DE " + call) != std::string::npos; },
      30 * kSecond_us, 100'000))
      << "the station did not answer the reply";
  EXPECT_EQ(rx.HisCall.str(), call) << "one capture per contact";
}

// AMTOR: an FEC CQ (ESC "B" as a direct command, the end of the over with Alt-W) brings
// a station's ARQ call; its over ends with "+?", after which this side sends, and the
// unit's echo of the reply is own text, shown in TxTextForeground until the reply's own
// "+?" hands the link back.
TEST(ContactSimTest, AmtorLinkShowsTheOwnEchoInTheOwnTextColour) {
  SimPc sim({kEarlyCqSeed, false});
  sim.pc.WriteFile("DORV777.CFG", simtest::SetupFile(simtest::Station(dorv::kAmtor)));
  dorv777_test::StartToMainLoop(sim.pc);

  sim.pc.Ctrl('t');
  sim.pc.RunMs(200);
  sim.pc.Type("B");
  sim.pc.Enter();
  sim.pc.RunMs(200);
  ASSERT_EQ(sim.unit.amtor_state(), tono::AmtorState::kFec);
  sim.pc.Type("CQ CQ DE DL1ABC DL1ABC K ");
  sim.pc.Alt('w');
  ASSERT_TRUE(sim.pc.RunUntil([&] { return sim.unit.amtor_state() == tono::AmtorState::kIrs; },
                              30 * kSecond_us, 100'000))
      << "no station called after the CQ";

  const dorv::ContactState& rx = dorv::contact();
  ASSERT_TRUE(sim.pc.RunUntil([&] { return sim.unit.amtor_state() == tono::AmtorState::kIss; },
                              60 * kSecond_us, 100'000))
      << "the station's over did not end with \"+?\"";
  sim.pc.RunMs(500);
  const std::string call = rx.HisCall.str();
  ASSERT_GE(tono::FindStationByCall(call), 0) << "captured: " << call;
  EXPECT_EQ(dorv::serial_port().OwnTextMark, dorv::kOwnTextBit) << "this side sends now";

  const std::string reply = call + " DE DL1ABC R R TNX FER CALL";
  sim.pc.Type(reply);
  sim.pc.F(2);  // " GA+?" behind the reply: the change-over
  ASSERT_TRUE(sim.pc.RunUntil([&] { return sim.unit.amtor_state() == tono::AmtorState::kIrs; },
                              30 * kSecond_us, 100'000))
      << "the reply's \"+?\" did not hand the link back";
  sim.pc.RunMs(500);
  EXPECT_EQ(dorv::serial_port().OwnTextMark, 0) << "the other side sends again";

  const config::ConfigSettings& cfg = dorv::ConfigBlock.Settings;
  const int echo_row = simtest::ReceiveWindowRowWith(sim.pc, reply + " GA+?");
  ASSERT_GT(echo_row, 0) << "the echo of the reply is not in the receive window";
  for (int col0 = 1; col0 <= static_cast<int>(reply.size()); ++col0) {
    EXPECT_EQ(sim.pc.Attr(col0, echo_row - 1), cfg.OverallBackground << 4 | cfg.TxTextForeground)
        << "column " << col0 + 1;
  }
  const int theirs_row = simtest::ReceiveWindowRowWith(sim.pc, "HW CPY? DL1ABC DE " + call);
  ASSERT_GT(theirs_row, 0);
  EXPECT_EQ(sim.pc.Attr(1, theirs_row - 1), cfg.OverallBackground << 4 | cfg.RxTextForeground);
}

}  // namespace
