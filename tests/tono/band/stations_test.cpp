#include "tono/band/stations.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tono/band/over_parser.h"

namespace tono {
namespace {

TEST(StationsTest, ArqCodeAsTheProgramDerivesIt) {
  const std::pair<const char*, const char*> cases[] = {{"K1ABC", "KABC"},
                                                       {"K9XK", "KKXK"},
                                                       {"G3ABC/P", "GABC"},
                                                       {"K1A", "KKKA"},
                                                       {"4X4", "XXXX"},
                                                       {"1234", ""},
                                                       {"VE3/K9XYZ", "KXYZ"},
                                                       {"K1ABC/MM", "KABC"},
                                                       {"OH6RT", "OHRT"},
                                                       {"DL2ZAM", "DZAM"},
                                                       {"", ""}};
  for (const auto& [call, code] : cases) EXPECT_EQ(DeriveArqCode(call), code) << call;
}

TEST(StationsTest, TheCastHasDistinctCallsAndCodes) {
  std::set<std::string> codes;
  for (const Station& s : kStations) {
    EXPECT_TRUE(LooksLikeCall(s.call)) << s.call;
    codes.insert(DeriveArqCode(s.call));
    EXPECT_EQ(FindStationByCode(DeriveArqCode(s.call)), FindStationByCall(s.call));
  }
  EXPECT_EQ(codes.size(), static_cast<std::size_t>(kStationCount));
  EXPECT_GE(kStationCount, 5);
  EXPECT_EQ(FindStationByCode("ZZZZ"), -1);
}

TEST(StationsTest, TextsFitTheReceiveWindowAndCarryTheCalls) {
  Xorshift32 rng(3);
  for (int s = 0; s < kStationCount; ++s) {
    std::vector<std::string> texts = {CqText(s, AirMode::kRtty), CqText(s, AirMode::kAmtor)};
    for (int stage = 0; stage < kContactStages; ++stage) {
      texts.push_back(ContactText(s, "VE3/K1ABCD", stage, false, rng));
      texts.push_back(ContactText(s, "VE3/K1ABCD", stage, true, rng));
    }
    for (const std::string& t : texts) {
      EXPECT_NE(t.find(std::string(" DE ") + kStations[s].call), std::string::npos) << t;
      std::size_t line_start = 0;
      for (std::size_t i = 0; i <= t.size(); ++i) {
        if (i == t.size() || t[i] == '\r') {
          EXPECT_LE(i - line_start, 78u) << t;
          line_start = i + 2;
          ++i;
        }
      }
    }
    EXPECT_EQ(texts.back().substr(texts.back().size() - 2), "+?");
  }
}

TEST(OverParserTest, ReadsCqCallsAndCodes) {
  HeardOver o = ParseOver("     \r\nCQ CQ CQ DE K1ABC K1ABC K1ABC \r\n  K K K\r\n");
  EXPECT_TRUE(o.cq);
  EXPECT_EQ(o.called_station, -1);
  EXPECT_EQ(o.sender_call, "K1ABC");

  o = ParseOver("\rCQ CQ CQ DE K1ABC K1ABC (KABC) \rSELCAL: KABC");
  EXPECT_EQ(o.code, "KABC");
  o = ParseOver("SELCAL: WXYZ");
  EXPECT_EQ(o.code, "WXYZ");

  o = ParseOver("\rdl2zam de k1abc k1abc k k k");  // case does not matter
  EXPECT_FALSE(o.cq);
  EXPECT_EQ(o.called_station, FindStationByCall("DL2ZAM"));
  EXPECT_EQ(o.sender_call, "K1ABC");

  o = ParseOver("QRZ DE TEST K");  // no digit: not a call
  EXPECT_TRUE(o.cq);
  EXPECT_TRUE(o.sender_call.empty());

  o = ParseOver("THE QUICK BROWN FOX");
  EXPECT_FALSE(o.cq);
  EXPECT_EQ(o.called_station, -1);
}

}  // namespace
}  // namespace tono
