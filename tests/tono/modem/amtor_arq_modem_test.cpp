// AMTOR ARQ on audio: two modems through a path with noise, a frequency offset and a
// delay link on a call, exchange text both ways with "+?" change-overs and end the link,
// with nothing wrong delivered; the turns keep their times in the cycle; at the lowest
// SNRs the link comes up and carries text exactly; a peer whose answers come too late
// never links, and both sides report the failure with nothing printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/tono/modem/arq_audio_link.h"

namespace tono::modem::amtor {
namespace {

using State = ArqStation::State;

struct Case {
  double snr_db;
  double offset_hz;
  double delay_ms;
};

TEST(AmtorArqModem, LinksAndTextGoesBothWaysThroughTheAudio) {
  const std::string first = "GE OM UR RST 599 HW? +?";
  const std::string second = "R R TNX FER CALL (73) +?";
  // (the round trip is the delay and a step's 10 ms, twice: up to 110 ms)
  for (const Case c : {Case{30, 0, 10}, Case{10, 25, 45}, Case{3, -40, 25}, Case{-3, 15, 20}}) {
    SCOPED_TRACE(testing::Message()
                 << c.snr_db << " dB, " << c.offset_hz << " Hz, " << c.delay_ms << " ms");
    ArqAudioLink link(Channel{c.snr_db, c.offset_hz, 0, 0, 0, 5}, c.delay_ms);
    ASSERT_TRUE(link.a.station().Call("WXYZ"));
    ASSERT_TRUE(link.RunUntil([&] { return link.b.station().state() == State::kIrs; }, 20000));
    ASSERT_TRUE(link.RunUntil([&] { return link.a.station().state() == State::kIss; }, 2000));
    for (char ch : first) link.a.station().Send(ch);
    ASSERT_TRUE(link.RunUntil([&] { return link.b.station().state() == State::kIss; }, 30000));
    EXPECT_EQ(link.a.station().state(), State::kIrs);
    for (char ch : second) link.b.station().Send(ch);
    ASSERT_TRUE(link.RunUntil([&] { return link.a.station().state() == State::kIss; }, 30000));
    link.a.station().End();
    ASSERT_TRUE(link.RunUntil(
        [&] {
          return link.a.station().state() == State::kStandby &&
                 link.b.station().state() == State::kStandby;
        },
        20000));
    EXPECT_FALSE(link.a.station().lost());
    EXPECT_FALSE(link.b.station().lost());
    EXPECT_EQ(link.b_heard, first);
    EXPECT_EQ(link.a_heard, second);
  }
}

TEST(AmtorArqModem, TheTurnsKeepTheCycle) {
  ArqAudioLink link(Channel{20, 0, 0, 0, 0, 9}, 30);
  ASSERT_TRUE(link.a.station().Call("WXYZ"));
  ASSERT_TRUE(link.RunUntil([&] { return link.a.station().state() == State::kIss; }, 20000));
  for (char ch : std::string(60, 'R')) link.a.station().Send(ch);
  std::vector<double> a_keys;
  std::vector<double> b_keys;
  bool a_ptt = false;
  bool b_ptt = false;
  link.RunUntil(
      [&] {
        if (link.a.Ptt() && !a_ptt) a_keys.push_back(link.ms);
        if (link.b.Ptt() && !b_ptt) b_keys.push_back(link.ms);
        a_ptt = link.a.Ptt();
        b_ptt = link.b.Ptt();
        return false;
      },
      10800);
  ASSERT_GE(a_keys.size(), 19U);
  for (std::size_t i = 1; i < a_keys.size(); ++i) {
    EXPECT_NEAR(a_keys[i] - a_keys[i - 1], kArqCycleMs, 10) << i;  // (a step: 10 ms)
  }
  // The slave answers every turn once the master's block has reached it (the path's
  // 30 ms on), and before the master keys again.
  ASSERT_GE(b_keys.size(), a_keys.size() - 1);
  for (std::size_t i = 0; i + 1 < a_keys.size(); ++i) {
    const auto answer = std::lower_bound(b_keys.begin(), b_keys.end(), a_keys[i]);
    ASSERT_NE(answer, b_keys.end());
    EXPECT_GT(*answer - a_keys[i], ArqModem::kPttLeadMs + 210 + 30) << i;
    EXPECT_LT(*answer, a_keys[i + 1]) << i;
  }
  EXPECT_EQ(link.b_heard, std::string(60, 'R'));
}

TEST(AmtorArqModem, AtTheLowestSnrsTheLinkComesUpAndTextIsExact) {
  // (seeds at which the link once slipped a unit, or never came up)
  for (const auto& [snr_db, seed] : {std::pair{-5.0, 1255U}, std::pair{-5.0, 2255U},
                                     std::pair{-6.0, 238U}, std::pair{-6.0, 1238U}}) {
    SCOPED_TRACE(testing::Message() << snr_db << " dB, seed " << seed);
    std::string text;
    while (text.size() < 150) text += "CQ DE DL1ABC UR 599 TNX 73 QTH BERLIN ";
    ArqAudioLink link(Channel{snr_db, 20, 0, 0, 0, seed}, 30);
    ASSERT_TRUE(link.a.station().Call("WXYZ"));
    ASSERT_TRUE(link.RunUntil([&] { return link.a.station().state() == State::kIss; }, 30000));
    for (char ch : text) link.a.station().Send(ch);
    link.RunUntil([&] { return link.b_heard.size() >= text.size(); }, 180000);
    EXPECT_EQ(link.b_heard, text);
    EXPECT_EQ(link.b.station().state(), State::kIrs);
  }
}

TEST(AmtorArqModem, APeerAnsweringTooLateNeverLinks) {
  // Its answers come 150 ms back: they reach the caller while it keys its next turn.
  ArqAudioLink link(Channel{20, 0, 0, 0, 0, 3}, 30, 150);
  ASSERT_TRUE(link.a.station().Call("WXYZ"));
  for (char ch : std::string("NOT TO BE SEEN")) link.a.station().Send(ch);
  ASSERT_TRUE(link.RunUntil(
      [&] {
        return link.a.station().state() == State::kStandby &&
               link.b.station().state() == State::kStandby && link.ms > 1000;
      },
      60000));
  EXPECT_TRUE(link.a.station().lost());  // the call given up
  EXPECT_TRUE(link.b.station().lost());  // linked on the call, then nothing came
  EXPECT_EQ(link.b_heard, "");
  EXPECT_EQ(link.a_heard, "");
}

}  // namespace
}  // namespace tono::modem::amtor
