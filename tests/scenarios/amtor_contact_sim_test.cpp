// A whole AMTOR contact worked from the canned texts against the unit stand-in: the auto
// CQ from the sEnd menu until a station answers by ARQ, the alarm, text both ways with "+?"
// change-overs from the message buffers, and the link brought down with Alt-F1.
#include <gtest/gtest.h>

#include <string>

#include "dorv777/link/serial_port.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/station/contact.h"
#include "dorv777/station/settings.h"
#include "tests/dorv777/program_under_test.h"
#include "tests/scenarios/sim_pc.h"
#include "tono/band/stations.h"

namespace {

using simtest::kSecond_us;
using simtest::SimPc;
using tono::AmtorState;

// No station of the band calls CQ of its own during the contact.
constexpr uint64_t kNoBandCq_us = 3600 * kSecond_us;
constexpr uint32_t kAlarmHigh_hz = 901;

// The message buffers F4 and F5, as DORV777.BFR holds them.
std::string BufferFile(const std::string& f4, const std::string& f5) {
  std::string bytes;
  for (const std::string& text : {f4, f5, std::string(), std::string(), std::string()}) {
    bytes += static_cast<char>(text.size());
    bytes += text + std::string(150 - text.size(), '\0');
  }
  return bytes;
}

int Alarms(const harness::Pc& pc) {
  int n = 0;
  for (const auto& t : pc.tones()) n += t.hz == kAlarmHigh_hz;
  return n;
}

TEST(AmtorContactSimTest, AutoCqAnsweredLinkedWorkedFromBuffersAndBroughtDown) {
  SimPc sim({7, false, kNoBandCq_us});
  sim.pc.WriteFile("DORV777.CFG", simtest::SetupFile(simtest::Station(dorv::kAmtor)));
  sim.pc.WriteFile("DORV777.BFR", BufferFile("R R TNX FER CALL\r\nUR RST 599 599\r\n", "73 ES GL"));
  dorv777_test::StartToMainLoop(sim.pc);
  // sEnd menu, "4 Auto CQ".
  sim.pc.F(10);
  sim.pc.RunMs(200);
  sim.pc.Key(harness::key::Char('e'));
  sim.pc.RunMs(200);
  sim.pc.Key(harness::key::Char('4'));

  // The auto CQ: FEC, then the wait; a station calls this station's code by ARQ.
  ASSERT_TRUE(sim.pc.RunUntil([&] { return sim.unit.amtor_state() == AmtorState::kFec; },
                              30 * kSecond_us, 100'000));
  ASSERT_TRUE(sim.pc.RunUntil([&] { return sim.pc.ScreenContains("WAITING FOR REPLY"); },
                              90 * kSecond_us, 100'000))
      << "the CQ never ended in the reply wait " << sim.pc.ScreenText();
  EXPECT_NE(simtest::RingText().find("CQ CQ CQ DE DL1ABC DL1ABC (DABC)"), std::string::npos);
  ASSERT_TRUE(sim.pc.RunUntil([&] { return sim.unit.amtor_state() == AmtorState::kIrs; },
                              35 * kSecond_us, 100'000))
      << "nobody answered the CQ";
  ASSERT_TRUE(sim.pc.RunUntil([&] { return !sim.pc.ScreenContains("WAITING FOR REPLY"); },
                              10 * kSecond_us, 100'000));
  sim.pc.RunMs(5000);
  EXPECT_EQ(Alarms(sim.pc), 20) << "the answer sounds the alarm";
  const std::string ring_at_answer = simtest::RingText();

  // The station's first over ends with "+?": this side sends.
  ASSERT_TRUE(sim.pc.RunUntil([&] { return sim.unit.amtor_state() == AmtorState::kIss; },
                              60 * kSecond_us, 100'000))
      << "the station's over did not end with \"+?\"";
  sim.pc.RunMs(1000);
  const std::string call = dorv::contact().HisCall.str();
  ASSERT_GE(tono::FindStationByCall(call), 0) << "captured: " << call;
  EXPECT_EQ(dorv::serial_port().OwnTextMark, dorv::kOwnTextBit);

  // F1, F4 and F2: "<call> DE DL1ABC ", the buffer, " GA+?" hand the link back.
  sim.pc.F(1);
  sim.pc.F(4);
  sim.pc.F(2);
  ASSERT_TRUE(sim.pc.RunUntil([&] { return sim.unit.amtor_state() == AmtorState::kIrs; },
                              60 * kSecond_us, 100'000))
      << "the change-over did not reach the station";
  sim.pc.RunMs(1000);
  const std::string ring = simtest::RingText();
  EXPECT_NE(ring.find(call + " DE DL1ABC R R TNX FER CALLUR RST 599 599 GA+?"), std::string::npos)
      << ring.substr(ring_at_answer.size());
  EXPECT_EQ(dorv::serial_port().OwnTextMark, 0);

  // The station's next over, then F5 and the link down.
  ASSERT_TRUE(sim.pc.RunUntil([&] { return sim.unit.amtor_state() == AmtorState::kIss; },
                              90 * kSecond_us, 100'000))
      << "the station did not hand the link back";
  sim.pc.RunMs(1000);
  sim.pc.F(5);
  sim.pc.AltF(1);
  ASSERT_TRUE(sim.pc.RunUntil([&] { return sim.unit.amtor_state() == AmtorState::kStandby; },
                              60 * kSecond_us, 100'000))
      << "the link did not go down";
  sim.pc.RunMs(1000);
  const std::string end = simtest::RingText();
  EXPECT_NE(end.find("73 ES GL" + call + " DE DL1ABC SK  ... LINK DOWN AT 12:0"), std::string::npos)
      << end.substr(ring.size());
  EXPECT_FALSE(sim.pc.finished());
}

}  // namespace
