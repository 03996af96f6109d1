// The unit on an air of its own: what it hands the air, when it ends the over, how it
// tunes it, and what of the air's reception reaches the PC.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "tests/tono/unit_driver.h"
#include "tono/air/air.h"

namespace tono {
namespace {

class ScriptedAir final : public Air {
 public:
  void Tune(const AirSettings& s) override { settings = s; }
  void Send(uint64_t now_us, char c) override {
    sent += c;
    sent_at_us.push_back(now_us);
  }
  void EndOver(uint64_t) override { ++ends; }
  bool Heard(char& c) override {
    if (on_air.empty()) return false;
    c = on_air.front();
    on_air.pop_front();
    return true;
  }

  AirSettings settings;
  std::string sent;
  std::vector<uint64_t> sent_at_us;
  int ends = 0;
  std::deque<char> on_air;
};

struct AirUnit : UnitDriver {
  AirUnit() { unit.AttachAir(&air); }
  ScriptedAir air;
};

TEST(UnitAir, TextGoesToTheAirAtTheLinePaceAndTheTabEndsTheOver) {
  AirUnit u;
  u.Send("\x1bM3");
  u.Send("cq de dl1abc\t");
  ASSERT_TRUE(u.RunUntil("DL1ABC", 10 * kSecond));
  u.RunFor(kSecond);
  EXPECT_EQ(u.air.sent, "CQ DE DL1ABC");
  EXPECT_EQ(u.air.ends, 1);
  // One character a character time (45.45 Bd: 165 ms), as the modem sends them.
  ASSERT_EQ(u.air.sent_at_us.size(), 12u);
  EXPECT_NEAR(static_cast<double>(u.air.sent_at_us[11] - u.air.sent_at_us[0]), 11 * 165'017.0,
              1000);
  EXPECT_NE(u.Text().find("CQ DE DL1ABC"), std::string::npos);  // the echo
}

TEST(UnitAir, TheAirIsTunedFromTheUnitsCommands) {
  struct Case {
    const char* command;
    AirSettings expect;
  };
  const auto with = [](auto change) {
    AirSettings s;
    change(s);
    return s;
  };
  const Case cases[] = {
      {"", with([](AirSettings&) {})},
      {"\x1bT6", with([](AirSettings& s) { s.tone_digit = '6'; })},
      {"\x1bO1", with([](AirSettings& s) { s.rx_inverted = true; })},
      {"\x1bO2", with([](AirSettings& s) { s.tx_inverted = true; })},
      {"\x1bK3", with([](AirSettings& s) { s.us_on_space = true; })},
      {"\x1b/", with([](AirSettings& s) { s.diddle = true; })},
      {"\x1bS075", with([](AirSettings& s) {
         s.speed_centibaud = 7500;
         s.speed_auto = false;
       })},
      {"\x1bM1", with([](AirSettings& s) {
         s.code = AirCode::kAscii;
         s.speed_centibaud = 11000;
       })},
      {"\x1bM7", with([](AirSettings& s) { s.code = AirCode::kCw; })},
      {"\x1bM4", with([](AirSettings& s) { s.code = AirCode::kAmtor; })},
      {"\x1bM6", with([](AirSettings& s) { s.code = AirCode::kNone; })},
  };
  for (const Case& c : cases) {
    AirUnit u;
    u.Send(c.command);
    u.RunFor(200 * kMs);
    EXPECT_EQ(u.air.settings, c.expect) << c.command + 1;
  }
}

TEST(UnitAir, FecAndSelFecAreTunedOnAndOff) {
  AirUnit u;
  u.Send(
      "\x1b"
      "FDLAB\x1bM4");
  u.RunFor(200 * kMs);
  EXPECT_EQ(u.air.settings.code, AirCode::kAmtor);
  EXPECT_FALSE(u.air.settings.fec);
  EXPECT_EQ(u.air.settings.own_selfec, "DLAB");
  u.Send(
      "\x1b"
      "CWXYZ");  // SEL-FEC to WXYZ
  u.RunFor(200 * kMs);
  EXPECT_TRUE(u.air.settings.fec);
  EXPECT_EQ(u.air.settings.selcall, "WXYZ");
  u.Send("\x1bW");  // kill: back to standby
  u.RunFor(200 * kMs);
  EXPECT_FALSE(u.air.settings.fec);
  u.Send(
      "\x1b"
      "B");  // plain FEC calls nobody
  u.RunFor(200 * kMs);
  EXPECT_TRUE(u.air.settings.fec);
  EXPECT_EQ(u.air.settings.selcall, "");
}

TEST(UnitAir, WhatTheAirHearsReachesThePcOnlyWhileListening) {
  AirUnit u;
  for (char c : std::string("RYRY DE DL1ABC\r\n")) u.air.on_air.push_back(c);
  u.RunFor(500 * kMs);
  EXPECT_EQ(u.Text(), "RYRY DE DL1ABC\r\n");
  const std::size_t before = u.got.size();
  u.Send("TEST");
  u.RunFor(50 * kMs);
  for (char c : std::string("XXX")) u.air.on_air.push_back(c);
  u.RunFor(400 * kMs);
  EXPECT_EQ(u.Text(before).find('X'), std::string::npos) << u.Text(before);
}

TEST(UnitAir, AModeChangeEndsTheOverOnTheAir) {
  AirUnit u;
  u.Send("RYRYRYRYRY");
  u.RunFor(500 * kMs);
  EXPECT_EQ(u.air.ends, 0);
  u.Send("\x1bM1");
  u.RunFor(100 * kMs);
  EXPECT_EQ(u.air.ends, 1);
}

}  // namespace
}  // namespace tono
