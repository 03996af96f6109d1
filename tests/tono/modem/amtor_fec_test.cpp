// AMTOR FEC at the level of combinations: the slots as the standard lays them out
// (phasing, each character in DX and again five slots later in RX, the end), and the
// decoder's choice of copies through single errors, bursts and lost copies, and SEL-FEC.
#include "tono/modem/amtor_fec.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tono/modem/amtor_code.h"

namespace tono::modem::amtor {
namespace {

constexpr const char* kText = "CQ CQ DE DL1ABC 599 (73) +?\r\n";

std::vector<uint8_t> Slots(const std::string& text, const std::string& selcall = {}) {
  FecEncoder e;
  e.Start(selcall);
  for (char c : text) e.Send(c);
  e.End();
  std::vector<uint8_t> slots;
  while (e.Active() && slots.size() < 10000) slots.push_back(e.Next());
  return slots;
}

std::string Decode(const std::vector<uint8_t>& slots, const std::string& own_code = {}) {
  FecDecoder d;
  d.SetOwnCode(own_code);
  std::string out;
  char c = 0;
  for (const uint8_t s : slots) {
    d.Slot(s);
    while (d.Take(c)) out += c;
  }
  return out;
}

TEST(AmtorFec, SlotsAreLaidOutAsTheStandardSays) {
  const std::vector<uint8_t> slots = Slots("RY");
  // Phasing: RQ in DX, alpha in RX.
  for (int i = 0; i < 2 * kPhasingPairs; ++i) {
    EXPECT_EQ(slots[static_cast<std::size_t>(i)], i % 2 == 0 ? kRq : kAlpha) << i;
  }
  // Every DX combination of traffic comes again five slots later.
  int traffic = 0;
  for (std::size_t s = 2 * kPhasingPairs; s + kDiversitySlots < slots.size(); s += 2) {
    uint8_t ita2 = 0;
    if (!ToBaudot(slots[s], ita2)) continue;
    ++traffic;
    EXPECT_EQ(slots[s + kDiversitySlots], slots[s]) << s;
  }
  EXPECT_EQ(traffic, 3);  // LTRS, R, Y
  // The end: three alpha in DX, their copies in RX, nothing after.
  const std::size_t n = slots.size();
  ASSERT_GT(n, 10U);
  EXPECT_EQ(slots[n - 1], kAlpha);
  int dx_alphas = 0;
  for (std::size_t s = 2 * kPhasingPairs; s < n; s += 2) dx_alphas += slots[s] == kAlpha;
  EXPECT_GE(dx_alphas, 3);
  for (const uint8_t s : slots) EXPECT_TRUE(IsValid(s));
}

TEST(AmtorFec, TheCopyThatPassesTheCheckIsKept) {
  const std::vector<uint8_t> clean = Slots(kText);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::string expect;
  };
  const auto every_dx = [](std::vector<uint8_t>& s) {
    for (std::size_t i = 2 * kPhasingPairs; i < s.size(); i += 2) s[i] ^= 0x01;
  };
  const auto every_rx = [](std::vector<uint8_t>& s) {
    for (std::size_t i = 2 * kPhasingPairs + 1; i < s.size(); i += 2) s[i] ^= 0x40;
  };
  const auto burst = [](std::vector<uint8_t>& s) {  // four slots in a row, twice
    for (std::size_t i = 40; i < 44; ++i) s[i] = 0x00;
    for (std::size_t i = 61; i < 65; ++i) s[i] = 0x7F;
  };
  const Case cases[] = {
      {"clean", [](std::vector<uint8_t>&) {}, kText},
      {"every DX copy hit", every_dx, kText},
      {"every RX copy hit", every_rx, kText},
      {"bursts of four slots", burst, kText},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> slots = clean;
    c.damage(slots);
    EXPECT_EQ(Decode(slots), c.expect) << c.what;
  }
  // Both copies of one character hit: it shows as mutilated, the rest is right.
  std::vector<uint8_t> slots = clean;
  std::size_t first = 2 * kPhasingPairs;
  while (slots[first] != FromBaudot(3)) first += 2;  // the DX copy of the first 'A'...
  slots[first] ^= 0x03;
  slots[first + kDiversitySlots] ^= 0x30;
  std::string expect = kText;
  expect[expect.find('A')] = kMutilated;
  // ('A' is ITA2 code 3, the first in the text is in "DL1ABC")
  EXPECT_EQ(Decode(slots), expect);
}

TEST(AmtorFec, SelFecPrintsOnlyAtTheCalledStation) {
  const std::vector<uint8_t> slots = Slots("QSL TU\r\n", "DLAB");
  EXPECT_EQ(Decode(slots, "DLAB"), "QSL TU\r\n");
  EXPECT_EQ(Decode(slots, "WXYZ"), "");
  EXPECT_EQ(Decode(slots), "");
  // A plain FEC transmission prints whatever the own code.
  EXPECT_EQ(Decode(Slots("QSL TU\r\n"), "WXYZ"), "QSL TU\r\n");
}

TEST(AmtorFec, ASelFecForAnotherStaysMutedThroughALoss) {
  const std::string text = "THIS IS FOR DLAB ONLY, NOT FOR YOU. 73";
  const std::vector<uint8_t> slots = Slots(text, "DLAB");
  for (const char* own : {"WXYZ", "DLAB"}) {
    FecDecoder d;
    d.SetOwnCode(own);
    std::string out;
    char c = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (i == slots.size() / 2) d.Lost();  // the receiver lost and found the signal
      d.Slot(slots[i]);
      while (d.Take(c)) out += c;
    }
    if (std::string(own) == "WXYZ") {
      EXPECT_EQ(out, "");
    } else {
      // The called station loses a few characters while it finds the slots again.
      EXPECT_EQ(out.substr(0, 10), text.substr(0, 10));
      EXPECT_EQ(out.substr(out.size() - 8), text.substr(text.size() - 8));
    }
  }
}

TEST(AmtorFec, TwoTransmissionsInARowAndNoiseBetween) {
  std::vector<uint8_t> slots = Slots("FIRST ");
  for (int i = 0; i < 200; ++i) slots.push_back(static_cast<uint8_t>((i * 37 + 11) & 0x7F));
  const std::vector<uint8_t> second = Slots("SECOND");
  slots.insert(slots.end(), second.begin(), second.end());
  EXPECT_EQ(Decode(slots), "FIRST SECOND");
}

}  // namespace
}  // namespace tono::modem::amtor
