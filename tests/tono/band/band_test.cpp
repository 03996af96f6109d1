// The band as a band: each station works its own mode and speed, the unit copies it only
// in that mode (at that speed, once a speed is set), prints garble or nothing otherwise,
// and a station in a contact with the unit calls no CQ until the contact is over.
#include "tono/band/band.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/tono/unit_driver.h"
#include "tono/band/stations.h"

namespace tono {
namespace {

constexpr uint64_t kBandRunUs = 1800 * kSecond;
constexpr uint32_t kAllStationsSeed = 2;  // all seven call within half an hour

struct Call {
  int station;
  uint64_t start_us, end_us;
};

// The band's calls for a seed, with nobody keyed on the channel.
std::vector<Call> CallsOnTheBand(uint32_t seed) {
  Band band(seed, false);
  std::vector<Call> calls;
  for (uint64_t t = band.NextUs(); t < kBandRunUs; t = band.NextUs()) {
    const BandEvent ev = band.Step(t, BandView{});
    if (ev.kind != BandEventKind::kChar || ev.station < 0) continue;
    if (calls.empty() || calls.back().station != ev.station || t > calls.back().end_us + kSecond) {
      calls.push_back({ev.station, t, t});
    }
    calls.back().end_us = t;
  }
  return calls;
}

// What the unit showed from start_us to end_us.
std::string TextBetween(const UnitDriver& d, uint64_t start_us, uint64_t end_us) {
  std::string text;
  for (const ReceivedByte& r : d.got) {
    if (r.at_us >= start_us && r.at_us <= end_us) text += static_cast<char>(r.byte.value);
  }
  return text;
}

enum Shown { kClean, kGarble, kNothing };

struct ListenCase {
  const char* name;
  std::string setup;
  // By call: W7RTY (RTTY 45.45), G4FKX (AMTOR), DL2ZAM (ASCII 110), JA1TNO (RTTY 45.45),
  // VK3AMT (AMTOR), OH6RT (RTTY 50), PY2QRM (CW 18 wpm).
  std::map<std::string, Shown> shown;
};

TEST(BandTest, EachStationIsCopiedOnlyInItsOwnModeAndSpeed) {
  const std::vector<Call> calls = CallsOnTheBand(kAllStationsSeed);
  std::map<std::string, int> heard;
  for (const Call& c : calls) ++heard[kStations[c.station].call];
  ASSERT_EQ(heard.size(), static_cast<std::size_t>(kStationCount)) << "every station calls";

  const std::vector<ListenCase> cases = {
      {"BAUDOT, the speed followed",
       "\x1bM3",
       {{"W7RTY", kClean},
        {"G4FKX", kGarble},
        {"DL2ZAM", kGarble},
        {"JA1TNO", kClean},
        {"VK3AMT", kGarble},
        {"OH6RT", kClean},
        {"PY2QRM", kNothing}}},
      {"BAUDOT at 45 baud",
       "\x1bS045",
       {{"W7RTY", kClean},
        {"G4FKX", kGarble},
        {"DL2ZAM", kGarble},
        {"JA1TNO", kClean},
        {"VK3AMT", kGarble},
        {"OH6RT", kGarble},
        {"PY2QRM", kNothing}}},
      {"BAUDOT at 50 baud",
       "\x1bS050",
       {{"W7RTY", kGarble},
        {"G4FKX", kGarble},
        {"DL2ZAM", kGarble},
        {"JA1TNO", kGarble},
        {"VK3AMT", kGarble},
        {"OH6RT", kClean},
        {"PY2QRM", kNothing}}},
      {"ASCII",
       "\x1bM1",
       {{"W7RTY", kGarble},
        {"G4FKX", kGarble},
        {"DL2ZAM", kClean},
        {"JA1TNO", kGarble},
        {"VK3AMT", kGarble},
        {"OH6RT", kGarble},
        {"PY2QRM", kNothing}}},
      {"AMTOR-L",
       "\x1bM5",
       {{"W7RTY", kNothing},
        {"G4FKX", kClean},
        {"DL2ZAM", kNothing},
        {"JA1TNO", kNothing},
        {"VK3AMT", kClean},
        {"OH6RT", kNothing},
        {"PY2QRM", kNothing}}},
      {"CW",
       "\x1bM7",
       {{"W7RTY", kNothing},
        {"G4FKX", kNothing},
        {"DL2ZAM", kNothing},
        {"JA1TNO", kNothing},
        {"VK3AMT", kNothing},
        {"OH6RT", kNothing},
        {"PY2QRM", kClean}}},
  };
  for (const ListenCase& c : cases) {
    SCOPED_TRACE(c.name);
    UnitDriver d({kAllStationsSeed, false});
    d.Send(c.setup);
    d.RunFor(kBandRunUs - d.now);
    for (const Call& call : calls) {
      const std::string name = kStations[call.station].call;
      SCOPED_TRACE(name + " at " + std::to_string(call.start_us / kSecond) + " s");
      const std::string text = TextBetween(d, call.start_us, call.end_us + kSecond);
      const bool clean = text.find("DE " + name + " " + name) != std::string::npos;
      switch (c.shown.at(name)) {
        case kClean:
          EXPECT_TRUE(clean) << text;
          break;
        case kGarble:
          EXPECT_FALSE(clean) << text;
          EXPECT_GT(text.size(), 10u) << "garble expected: " << text;
          EXPECT_EQ(text.find("\r\n"), std::string::npos) << text;
          break;
        case kNothing:
          EXPECT_EQ(text, "");
          break;
      }
    }
  }
}

// Sends an over (ending in TAB) and runs until the unit is off the air.
void SendOver(UnitDriver& d, const std::string& over) {
  d.Send(over);
  for (int i = 0; i < 1200 && d.unit.transmitter().Keyed(); ++i) d.RunFor(100 * kMs);
  ASSERT_FALSE(d.unit.transmitter().Keyed());
}

// Worked by the unit, W7RTY stays on the channel for the contact, and so does everybody
// else: no CQ while the unit keeps the station waiting, none between the overs; after
// the station's last over the band calls again.
TEST(BandTest, NoCqWhileAStationIsInAContact) {
  UnitDriver d({kAllStationsSeed, false});
  const std::string call = "\r\nW7RTY DE W9XYZ W9XYZ K\r\n\t";
  SendOver(d, call);
  ASSERT_TRUE(d.RunUntil("W9XYZ DE W7RTY", 30 * kSecond)) << d.Text();
  EXPECT_EQ(d.band.contact_station(), FindStationByCall("W7RTY"));
  std::size_t mark = d.got.size();
  d.RunFor(170 * kSecond);  // the station waits for the unit's next over
  EXPECT_EQ(d.Text(mark).find("CQ"), std::string::npos) << d.Text(mark);

  for (const char* over : {"\r\nR R W7RTY DE W9XYZ FB K\r\n\t", "\r\nW7RTY DE W9XYZ 73 SK\r\n\t"}) {
    SendOver(d, over);
    mark = d.got.size();
    ASSERT_TRUE(d.RunUntil("W9XYZ DE W7RTY", 60 * kSecond, mark)) << d.Text(mark);
    const std::size_t after_over = d.got.size();
    d.RunFor(20 * kSecond);
    EXPECT_EQ(d.Text(after_over).find("CQ"), std::string::npos) << d.Text(after_over);
  }
  EXPECT_NE(d.Text(mark).find(" SK"), std::string::npos) << "the station's last over";
  EXPECT_EQ(d.band.contact_station(), -1);
  EXPECT_TRUE(d.RunUntil("CQ CQ CQ DE", 300 * kSecond, mark)) << "the band calls again";
}

// A station left waiting gives up after a few minutes; then the band calls again.
TEST(BandTest, AContactTheUnitLeavesEndsAfterAWhile) {
  UnitDriver d({kAllStationsSeed, false});
  SendOver(d, "\r\nJA1TNO DE W9XYZ W9XYZ K\r\n\t");
  ASSERT_TRUE(d.RunUntil("W9XYZ DE JA1TNO K", 90 * kSecond)) << d.Text();  // its over's end
  const std::size_t mark = d.got.size();
  d.RunFor(Band::kContactWaitUs - 10 * kSecond);
  EXPECT_EQ(d.Text(mark).find("CQ"), std::string::npos) << d.Text(mark);
  d.RunFor(30 * kSecond);
  EXPECT_EQ(d.band.contact_station(), -1);
  // The next CQ may be in a mode BAUDOT does not copy: one that it does comes in time.
  EXPECT_TRUE(d.RunUntil("CQ CQ CQ DE", 600 * kSecond, mark));
}

// A call the station cannot read brings no answer: DL2ZAM listens in ASCII, VK3AMT for
// AMTOR; the unit's BAUDOT reaches neither.
TEST(BandTest, AStationDoesNotAnswerACallItCannotRead) {
  for (const char* called : {"DL2ZAM", "VK3AMT"}) {
    SCOPED_TRACE(called);
    UnitDriver d({kAllStationsSeed, false});
    SendOver(d, std::string("\r\n") + called + " DE W9XYZ W9XYZ K\r\n\t");
    const std::size_t mark = d.got.size();
    d.RunFor(30 * kSecond);
    EXPECT_EQ(d.Text(mark).find(std::string("DE ") + called), std::string::npos) << d.Text(mark);
    EXPECT_EQ(d.band.contact_station(), -1);
  }
}

}  // namespace
}  // namespace tono
