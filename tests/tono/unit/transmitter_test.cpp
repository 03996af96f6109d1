#include "tono/unit/transmitter.h"

#include <gtest/gtest.h>

#include <string>

namespace tono {
namespace {

constexpr uint64_t kCharUs = 165'016;

struct Sent {
  std::string text;
  int over_ends = 0;
  int change_overs = 0;
  std::vector<uint64_t> times;
};

// Steps the transmitter through every due step up to end_us.
Sent RunUntil(Transmitter& tx, uint64_t end_us) {
  Sent sent;
  while (tx.NextUs() <= end_us) {
    const uint64_t t = tx.NextUs();
    const TxOut out = tx.Step(t);
    for (int i = 0; i < out.count; ++i) {
      sent.text += out.chars[i];
      sent.times.push_back(t);
    }
    sent.over_ends += out.over_end ? 1 : 0;
    sent.change_overs += out.change_over ? 1 : 0;
  }
  return sent;
}

TEST(TransmitterTest, CtsDropsNearlyFullAndReturnsBelowHalf) {
  Transmitter tx;
  tx.SetPacing(0, Pacing::kChars, kCharUs);
  const std::size_t off_at = Transmitter::kBufferSize - Transmitter::kCtsOffBelowFree + 1;
  for (std::size_t i = 0; i + 1 < off_at; ++i) ASSERT_TRUE(tx.Accept(0, 'A'));
  EXPECT_TRUE(tx.Cts());
  ASSERT_TRUE(tx.Accept(0, 'A'));
  EXPECT_FALSE(tx.Cts()) << "used " << tx.Used();
  // The rest of the buffer still takes characters; beyond it they are lost.
  while (tx.Used() < Transmitter::kBufferSize) ASSERT_TRUE(tx.Accept(0, 'B'));
  EXPECT_FALSE(tx.Accept(0, 'C'));

  // Draining: CTS stays off down to half full, and comes back just below it.
  while (tx.Used() >= Transmitter::kCtsOnBelowUsed) {
    EXPECT_FALSE(tx.Cts()) << "used " << tx.Used();
    tx.Step(tx.NextUs());
  }
  EXPECT_TRUE(tx.Cts());
  EXPECT_EQ(tx.Used(), Transmitter::kCtsOnBelowUsed - 1);
}

TEST(TransmitterTest, KeysOnTextAndEndsTheOverAtTab) {
  Transmitter tx;
  tx.SetPacing(0, Pacing::kChars, kCharUs);
  EXPECT_FALSE(tx.Keyed());
  tx.Accept(1000, 'A');
  tx.Accept(1000, 'B');
  tx.Accept(1000, '\t');
  tx.Accept(1000, 'C');  // the next over, behind the TAB
  EXPECT_TRUE(tx.Keyed());
  Sent sent = RunUntil(tx, 1000 + 3 * kCharUs);
  EXPECT_EQ(sent.text, "AB");
  EXPECT_EQ(sent.over_ends, 1);
  EXPECT_EQ(sent.times, (std::vector<uint64_t>{1000 + kCharUs, 1000 + 2 * kCharUs}));
  // The over after the TAB keys again and, idle, stays keyed: RTTY sends idle.
  sent = RunUntil(tx, 60 * 1'000'000ull);
  EXPECT_EQ(sent.text, "C");
  EXPECT_TRUE(tx.Keyed());
  EXPECT_EQ(tx.NextUs(), UINT64_MAX);
}

TEST(TransmitterTest, IdleTransmitterSendsTheNextCharacterAfterTheIdleOne) {
  Transmitter tx;
  tx.SetPacing(0, Pacing::kChars, kCharUs);
  tx.Accept(0, 'A');
  RunUntil(tx, kCharUs);
  tx.Accept(kCharUs + 10, 'B');
  EXPECT_EQ(tx.NextUs(), 2 * kCharUs + 10);
}

TEST(TransmitterTest, TabWithNothingOnAirIsIgnored) {
  Transmitter tx;
  tx.SetPacing(0, Pacing::kChars, kCharUs);
  tx.Accept(0, '\t');
  EXPECT_FALSE(tx.Keyed());
  EXPECT_EQ(tx.Used(), 0u);
}

TEST(TransmitterTest, CanDropsWhatIsNotOnAirYet) {
  Transmitter tx;
  tx.SetPacing(0, Pacing::kChars, kCharUs);
  for (char c : std::string("ABCDEF")) tx.Accept(0, c);
  Sent sent = RunUntil(tx, kCharUs);
  tx.Clear();
  tx.Accept(kCharUs, '\t');
  sent.text += RunUntil(tx, 10 * kCharUs).text;
  EXPECT_EQ(sent.text, "A");
  EXPECT_FALSE(tx.Keyed());
}

TEST(TransmitterTest, CwDropsTheTransmitterAfterTheHangTime) {
  Transmitter tx;
  tx.SetPacing(0, Pacing::kChars, 600'000, true);
  tx.Accept(0, 'K');
  const Sent sent = RunUntil(tx, 600'000 + Transmitter::kCwHangUs);
  EXPECT_EQ(sent.text, "K");
  EXPECT_EQ(sent.over_ends, 1);
  EXPECT_FALSE(tx.Keyed());
}

TEST(TransmitterTest, OwnTextKeysOnlyForItselfAndUsesMorseTiming) {
  Transmitter tx;
  tx.SetPacing(0, Pacing::kChars, kCharUs);
  tx.QueueOwnText(0, "DE", true);
  const Sent sent = RunUntil(tx, 10'000'000);
  EXPECT_EQ(sent.text, "DE");
  EXPECT_EQ(sent.times, (std::vector<uint64_t>{600'000, 1'200'000}));
  EXPECT_EQ(sent.over_ends, 1);
  EXPECT_FALSE(tx.Keyed());
}

TEST(TransmitterTest, AmtorBlocksOfThreeOnTheCycle) {
  Transmitter tx;
  tx.SetPacing(100, Pacing::kFecBlocks, 150'000);
  EXPECT_TRUE(tx.Keyed());  // FEC idle: on air with nothing to show
  EXPECT_EQ(tx.NextUs(), UINT64_MAX);
  for (char c : std::string("ABCDEFG")) tx.Accept(1000, c);
  const Sent sent = RunUntil(tx, 10'000'000);
  EXPECT_EQ(sent.text, "ABCDEFG");
  const uint64_t b1 = 100 + 450'000, b2 = b1 + 450'000, b3 = b2 + 450'000;
  EXPECT_EQ(sent.times, (std::vector<uint64_t>{b1, b1, b1, b2, b2, b2, b3}));
  // Text arriving mid-cycle waits for the next block.
  tx.Accept(b3 + 5, 'H');
  EXPECT_EQ(tx.NextUs(), b3 + 450'000);
}

TEST(TransmitterTest, ArqChangeOverEndsTheBlockAndKeepsTheRest) {
  Transmitter tx;
  tx.SetPacing(0, Pacing::kArqBlocks, 150'000);
  for (char c : std::string("A+?BC")) tx.Accept(0, c);
  const Sent sent = RunUntil(tx, 10'000'000);
  EXPECT_EQ(sent.text, "A+?");
  EXPECT_EQ(sent.change_overs, 1);
  EXPECT_EQ(tx.Used(), 2u);  // "BC" waits for the next turn
  // In FEC "+?" is only text.
  Transmitter fec;
  fec.SetPacing(0, Pacing::kFecBlocks, 150'000);
  for (char c : std::string("A+?BC")) fec.Accept(0, c);
  EXPECT_EQ(RunUntil(fec, 10'000'000).text, "A+?BC");
}

TEST(TransmitterTest, HoldKeepsTextUntilTheTransmissionStarts) {
  Transmitter tx;
  tx.SetPacing(0, Pacing::kHold, 150'000);
  for (char c : std::string("ABC\t")) tx.Accept(0, c);
  EXPECT_EQ(tx.NextUs(), UINT64_MAX);
  EXPECT_FALSE(tx.Keyed());
  tx.SetPacing(2'000'000, Pacing::kFecBlocks, 150'000);
  const Sent sent = RunUntil(tx, 10'000'000);
  EXPECT_EQ(sent.text, "ABC");
  EXPECT_EQ(sent.over_ends, 1);
}

}  // namespace
}  // namespace tono
