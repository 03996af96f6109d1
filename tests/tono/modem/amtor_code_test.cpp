// The AMTOR code against the standard's figures: 35 combinations of four marks in
// seven, each ITA2 code on its own, the three service signals apart from them, every
// single-unit error seen, and letters and figures as the standard's table places them.
#include "tono/modem/amtor_code.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>

#include "tono/modem/baudot.h"

namespace tono::modem::amtor {
namespace {

TEST(AmtorCode, ThirtyFiveCombinationsOfFourMarks) {
  std::set<uint8_t> all;
  for (uint8_t ita2 = 0; ita2 < 32; ++ita2) {
    const uint8_t code = FromBaudot(ita2);
    EXPECT_EQ(std::popcount(code), 4) << int(ita2);
    EXPECT_LT(code, 0x80);
    uint8_t back = 0xFF;
    ASSERT_TRUE(ToBaudot(code, back));
    EXPECT_EQ(back, ita2);
    all.insert(code);
  }
  EXPECT_EQ(all.size(), 32U);
  for (const uint8_t service : {kAlpha, kBeta, kRq}) {
    EXPECT_TRUE(IsValid(service));
    uint8_t ita2 = 0;
    EXPECT_FALSE(ToBaudot(service, ita2)) << int(service);
    all.insert(service);
  }
  EXPECT_EQ(all.size(), 35U);
  // And those are every combination of four marks there is: C(7, 4) = 35.
  int valid = 0;
  for (int v = 0; v < 256; ++v) valid += IsValid(static_cast<uint8_t>(v)) ? 1 : 0;
  EXPECT_EQ(valid, 35);
}

TEST(AmtorCode, EverySingleUnitErrorShows) {
  for (int v = 0; v < 128; ++v) {
    const auto code = static_cast<uint8_t>(v);
    if (!IsValid(code)) continue;
    for (int unit = 0; unit < kUnits; ++unit) {
      EXPECT_FALSE(IsValid(static_cast<uint8_t>(code ^ (1 << unit)))) << v << " unit " << unit;
    }
    // The selective call's inverted form never reads as traffic.
    EXPECT_FALSE(IsValid(Inverted(code)));
    EXPECT_EQ(std::popcount(Inverted(code)), 3);
  }
  EXPECT_FALSE(IsValid(0x8F));  // an eighth unit is no combination
}

TEST(AmtorCode, ControlSignalsAreDistinctCombinations) {
  const std::set<uint8_t> signals = {kCs1, kCs2, kCs3, kAlpha, kBeta, kRq};
  EXPECT_EQ(signals.size(), 6U);
  for (const uint8_t s : signals) EXPECT_TRUE(IsValid(s)) << int(s);
}

TEST(AmtorCode, LettersAndFiguresWhereTheTablePutsThem) {
  // (character, its combination as the standard's table gives it)
  struct Case {
    char letter;
    char figure;
    uint8_t code;
  };
  const Case cases[] = {{'A', '-', 0x47}, {'B', '?', 0x72},   {'E', '3', 0x56},  {'J', 0, 0x17},
                        {'Q', '1', 0x2E}, {'T', '5', 0x74},   {'V', '=', 0x3C},  {'Z', '+', 0x63},
                        {' ', ' ', 0x5C}, {'\r', '\r', 0x78}, {'\n', '\n', 0x6C}};
  for (const Case& c : cases) {
    uint8_t ita2 = 0;
    ASSERT_TRUE(ToBaudot(c.code, ita2)) << c.letter;
    BaudotDecoder letters;
    EXPECT_EQ(letters.Decode(ita2), c.letter) << int(c.code);
    BaudotDecoder figures;
    figures.Decode(kFigs);
    EXPECT_EQ(figures.Decode(ita2), c.figure) << int(c.code);
  }
  EXPECT_EQ(FromBaudot(kLtrs), 0x5A);
  EXPECT_EQ(FromBaudot(kFigs), 0x36);
}

}  // namespace
}  // namespace tono::modem::amtor
