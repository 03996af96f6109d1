// AMTOR ARQ between two stations through the channel simulator: the call and the link,
// text both ways with "+?" change-overs and a break-in, the end, and through noise
// nothing wrong delivered; blocks that cannot be text are not printed; link loss, an
// unanswered call, a call to our own code and garbled or hostile calls do what the unit
// expects.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/tono/modem/arq_channel.h"
#include "tono/modem/amtor_code.h"
#include "tono/modem/baudot.h"

namespace tono::modem::amtor {
namespace {

struct Pair {
  Pair() {
    a.SetOwnCode("DLAB");
    b.SetOwnCode("WXYZ");
  }
  // Runs until the condition holds or the cycles are spent; false then.
  template <class Condition>
  bool RunUntil(ArqChannel& ch, Condition done, int cycles = 2000) {
    for (int i = 0; i < cycles; ++i) {
      ch.Cycle(a, b);
      a_heard += Drain(a);
      b_heard += Drain(b);
      ++cycles_run;
      if (done()) return true;
    }
    return false;
  }
  ArqStation a;  // the caller: the master
  ArqStation b;
  std::string a_heard;
  std::string b_heard;
  int cycles_run = 0;
};

using State = ArqStation::State;

TEST(AmtorArq, LinksAndTextGoesBothWaysWithChangeOvers) {
  Pair p;
  ArqChannel ch(100, 1);
  ASSERT_TRUE(p.a.Call("WXYZ"));
  ASSERT_TRUE(p.RunUntil(ch, [&] { return p.a.state() == State::kIss; }));
  EXPECT_EQ(p.b.state(), State::kIrs);
  EXPECT_TRUE(p.a.master());
  const std::string first = "GE OM UR RST 599 599 HW? +?";
  for (char c : first) p.a.Send(c);
  ASSERT_TRUE(p.RunUntil(ch, [&] { return p.b.state() == State::kIss; }));
  EXPECT_EQ(p.a.state(), State::kIrs);
  const std::string second = "R R TNX FER CALL (73) +?";
  for (char c : second) p.b.Send(c);
  ASSERT_TRUE(p.RunUntil(ch, [&] { return p.a.state() == State::kIss; }));
  p.a.Send('K');
  p.a.End();
  ASSERT_TRUE(p.RunUntil(
      ch, [&] { return p.a.state() == State::kStandby && p.b.state() == State::kStandby; }));
  EXPECT_FALSE(p.a.lost());
  EXPECT_FALSE(p.b.lost());
  EXPECT_EQ(p.b_heard, first + "K");
  EXPECT_EQ(p.a_heard, second);
}

TEST(AmtorArq, ACallerThatMissedTheAnswerCallsOnAndNothingIsPrinted) {
  Pair p;
  ArqChannel ch(100, 5);
  ASSERT_TRUE(p.a.Call("WXYZ"));
  // The called station links and answers; its first two answers are lost.
  for (int i = 0; i < 40 && p.b.state() != State::kIrs; ++i) {
    p.b.Heard(ch.Pass(p.a.Transmit()));
    if (p.b.state() != State::kIrs) p.a.Heard(ch.Pass(p.b.Transmit()));
  }
  ASSERT_EQ(p.b.state(), State::kIrs);
  p.a.Heard({});
  p.b.Heard(p.a.Transmit());
  p.a.Heard({});
  EXPECT_EQ(p.a.state(), State::kCalling);
  ASSERT_TRUE(p.RunUntil(
      ch, [&] { return p.a.state() == State::kIss; }, 4));
  for (char c : std::string("QSL")) p.a.Send(c);
  ASSERT_TRUE(p.RunUntil(
      ch, [&] { return p.b_heard.size() >= 3; }, 10));
  EXPECT_EQ(Drain(p.b), "");
  EXPECT_EQ(p.b_heard, "QSL");
}

TEST(AmtorArq, TheIrsBreaksIn) {
  Pair p;
  ArqChannel ch(100, 2);
  ASSERT_TRUE(p.a.Call("WXYZ"));
  ASSERT_TRUE(p.RunUntil(ch, [&] { return p.a.state() == State::kIss; }));
  for (int i = 0; i < 100; ++i) p.a.Send(static_cast<char>('A' + i % 26));
  p.RunUntil(
      ch, [] { return false; }, 5);
  p.b.Break();
  ASSERT_TRUE(p.RunUntil(
      ch, [&] { return p.b.state() == State::kIss; }, 10));
  EXPECT_EQ(p.a.state(), State::kIrs);
  // What the break cut off waits at the master for its next turn; nothing was lost
  // or doubled of what did go.
  std::string sent;
  for (int i = 0; i < 100; ++i) sent += static_cast<char>('A' + i % 26);
  EXPECT_EQ(p.b_heard, sent.substr(0, p.b_heard.size()));
  EXPECT_EQ(p.b_heard.size() + p.a.Queued(), sent.size());
}

TEST(AmtorArq, ThroughNoiseNothingWrongIsDelivered) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "THE QUICK BROWN FOX 1234567890 ";
  struct Case {
    double snr_db;
    double min_cpm;  // characters a minute at least
  };
  for (const Case c : {Case{10, 360}, Case{0, 300}, Case{-5, 100}}) {
    Pair p;
    ArqChannel ch(c.snr_db, 7);
    ASSERT_TRUE(p.a.Call("WXYZ"));
    ASSERT_TRUE(p.RunUntil(ch, [&] { return p.a.state() == State::kIss; })) << c.snr_db;
    const int start = p.cycles_run;
    for (char ch_ : text) p.a.Send(ch_);
    p.RunUntil(
        ch, [&] { return p.b_heard.size() >= text.size(); }, 4000);
    const double minutes = (p.cycles_run - start) * kArqCycleMs / 60000;
    EXPECT_EQ(p.b_heard, text.substr(0, p.b_heard.size())) << c.snr_db << " dB";
    EXPECT_GE(static_cast<double>(p.b_heard.size()) / minutes, c.min_cpm) << c.snr_db << " dB";
    EXPECT_NE(p.b.state(), State::kStandby) << c.snr_db << " dB: the link held";
  }
}

TEST(AmtorArq, LinkLossAndCallsThatFail) {
  {
    Pair p;
    ArqChannel ch(100, 3);
    ASSERT_TRUE(p.a.Call("WXYZ"));
    ASSERT_TRUE(p.RunUntil(ch, [&] { return p.a.state() == State::kIss; }));
    ch.dead = true;
    ASSERT_TRUE(p.RunUntil(
        ch, [&] { return p.a.state() == State::kStandby && p.b.state() == State::kStandby; },
        ArqStation::kLostCycles + 1));
    EXPECT_TRUE(p.a.lost());
    EXPECT_TRUE(p.b.lost());
  }
  {
    Pair p;  // nobody has the code called
    ArqChannel ch(100, 4);
    ASSERT_TRUE(p.a.Call("QRMM"));
    ASSERT_TRUE(p.RunUntil(
        ch, [&] { return p.a.state() == State::kStandby; }, ArqStation::kCallCycles + 1));
    EXPECT_TRUE(p.a.lost());
    EXPECT_EQ(p.b.state(), State::kStandby);
  }
  ArqStation s;
  s.SetOwnCode("DLAB");
  EXPECT_FALSE(s.Call("DLAB"));  // our own code
  EXPECT_FALSE(s.Call("DLA"));
  EXPECT_FALSE(s.Call("dl#b"));
  EXPECT_EQ(s.state(), State::kStandby);
}

TEST(AmtorArq, BlocksThatCannotBeTextAreRepeatedNotPrinted) {
  // Blocks of RQ and the end or change-over's alpha, read with two compensating unit
  // errors in one combination: the IRS prints nothing and asks for the same again.
  const uint8_t e = FromBaudot(0x01);  // E
  for (const ArqStation::Signals& s :
       {ArqStation::Signals{kRq, kRq, e}, ArqStation::Signals{e, kRq, kRq},
        ArqStation::Signals{kAlpha, kAlpha, e}, ArqStation::Signals{kBeta, kAlpha, e}}) {
    Pair p;
    ArqChannel ch(100, 11);
    ASSERT_TRUE(p.a.Call("WXYZ"));
    ASSERT_TRUE(p.RunUntil(ch, [&] { return p.a.state() == State::kIss; }));
    for (char c : std::string("QRV")) p.a.Send(c);
    ASSERT_TRUE(p.RunUntil(
        ch, [&] { return p.b_heard.size() >= 3; }, 10));
    const auto last = p.b.Transmit();
    p.b.Heard(s);
    EXPECT_EQ(p.b.Transmit(), last) << int(s[0]) << " " << int(s[1]) << " " << int(s[2]);
    EXPECT_EQ(Drain(p.b), "");
    EXPECT_EQ(p.b.state(), State::kIrs);
  }
}

TEST(AmtorArq, GarbledCallsAndOurOwnCodeDoNotLink) {
  const auto block = [](const std::string& letters) {
    ArqStation::Signals s;
    BaudotEncoder enc;
    for (char c : letters) {
      uint8_t codes[2];
      const int n = enc.Encode(c, codes);
      s.push_back(FromBaudot(codes[n - 1]));
    }
    return s;
  };
  // Heard in turns by a station in standby whose code is WXYZ.
  struct Case {
    const char* what;
    std::vector<std::string> blocks;
  };
  for (const Case& c : {Case{"the second block of another code", {"WXY", "XYQ"}},
                        Case{"the blocks swapped", {"XYZ", "WXY"}},
                        Case{"a turn missed between them", {"WXY", "", "XYZ"}},
                        Case{"the first block twice", {"WXY", "WXY"}}}) {
    ArqStation s;
    s.SetOwnCode("WXYZ");
    for (const std::string& b : c.blocks) s.Heard(block(b));
    EXPECT_EQ(s.state(), State::kStandby) << c.what;
    EXPECT_EQ(Drain(s), "") << c.what;
  }
  // A caller that hears a call to its own code (another station calling it, or its
  // own call come back) keeps calling and prints nothing; it links only on CS1.
  ArqStation caller;
  caller.SetOwnCode("DLAB");
  ASSERT_TRUE(caller.Call("WXYZ"));
  for (int i = 0; i < 6; ++i) caller.Heard(block(i % 2 == 0 ? "DLA" : "LAB"));
  EXPECT_EQ(caller.state(), State::kCalling);
  EXPECT_EQ(Drain(caller), "");
}

TEST(AmtorArq, ARandomStreamNeverLinksNorPrints) {
  ArqStation s;
  s.SetOwnCode("DLAB");
  std::mt19937 rng(9);
  std::uniform_int_distribution<int> any(0, 127);
  for (int i = 0; i < 20000; ++i) {
    ArqStation::Signals block(3);
    for (uint8_t& c : block) c = static_cast<uint8_t>(any(rng));
    s.Heard(block);
    ASSERT_EQ(s.state(), State::kStandby);
  }
  EXPECT_EQ(Drain(s), "");
}

}  // namespace
}  // namespace tono::modem::amtor
