#include "tono/unit/line_framing.h"

#include <gtest/gtest.h>

namespace tono {
namespace {

using pc::LineSettings;
using pc::Parity;

TEST(LineFramingTest, SameSettingsPassEveryByte) {
  const LineSettings settings[] = {
      kUnitLine, {300, 7, Parity::kEven, 2}, {9600, 8, Parity::kOdd, 1}};
  for (const LineSettings& s : settings) {
    for (int b = 0; b < (1 << s.data_bits); ++b) {
      pc::RxByte out[kMaxFramedBytes];
      ASSERT_EQ(ReframeByte(static_cast<uint8_t>(b), s, s, out), 1) << b;
      EXPECT_EQ(out[0].value, b);
      EXPECT_FALSE(out[0].framing_error || out[0].parity_error || out[0].break_detected);
    }
  }
}

TEST(LineFramingTest, StopBitsDoNotMatterToTheReceiver) {
  pc::RxByte out[kMaxFramedBytes];
  ASSERT_EQ(ReframeByte('A', {1200, 8, Parity::kNone, 2}, kUnitLine, out), 1);
  EXPECT_EQ(out[0].value, 'A');
  EXPECT_FALSE(out[0].framing_error);
  EXPECT_TRUE(MatchesUnitLine({1200, 8, Parity::kNone, 2}));
}

TEST(LineFramingTest, MismatchesGarbleOrLoseCharacters) {
  pc::RxByte out[kMaxFramedBytes];
  // Read twice as fast: the receiver sees each of the unit's bits twice. 'A' is
  // 0 10000010 1 on the line; at 2400 the first frame samples 0 1100 0000 then the
  // stop sample lands in a zero: a framing error.
  int n = ReframeByte('A', kUnitLine, {2400, 8, Parity::kNone, 1}, out);
  ASSERT_GE(n, 1);
  EXPECT_NE(out[0].value, 'A');
  EXPECT_TRUE(out[0].framing_error);
  // Seven data bits and no parity: the eighth bit, 0 in ASCII, is read as the stop bit.
  n = ReframeByte('A', kUnitLine, {1200, 7, Parity::kNone, 1}, out);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(out[0].value, 'A');
  EXPECT_TRUE(out[0].framing_error);
  // Even parity expected where none is sent: bit 7 is taken as the parity bit.
  n = ReframeByte('C', kUnitLine, {1200, 7, Parity::kEven, 1}, out);
  ASSERT_EQ(n, 1);
  EXPECT_TRUE(out[0].parity_error);  // 'C' has three ones, the "parity bit" is 0
  // A slow receiver reads a quiet line in the middle of its frame.
  n = ReframeByte('A', kUnitLine, {300, 8, Parity::kNone, 1}, out);
  ASSERT_EQ(n, 1);
  EXPECT_NE(out[0].value, 'A');
  // A port with no speed passes nothing.
  EXPECT_EQ(ReframeByte('A', kUnitLine, {0, 8, Parity::kNone, 1}, out), 0);
}

TEST(LineFramingTest, AZeroByteReadSlowerIsABreak) {
  pc::RxByte out[kMaxFramedBytes];
  // NUL at 1200 holds the line low for 9 bits; a 2400 receiver sees a whole frame low.
  ASSERT_GE(ReframeByte(0, kUnitLine, {2400, 8, Parity::kNone, 1}, out), 1);
  EXPECT_TRUE(out[0].break_detected);
  EXPECT_TRUE(out[0].framing_error);
}

}  // namespace
}  // namespace tono
