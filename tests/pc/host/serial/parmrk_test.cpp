/*
 * Feeds the decoder byte streams in the form a tty gives them with PARMRK set, and checks the
 * bytes, error flags and breaks that come out. The caller of DecodeAll owns the decoder, so a
 * marker can be cut between two calls.
 */
#include "pc/host/serial/parmrk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc::host {
namespace {

std::vector<MarkedByte> DecodeAll(const std::string& bytes, ParmrkDecoder& d) {
  std::vector<MarkedByte> out;
  for (char c : bytes) {
    // One input byte can release two: in FF 'a', the 'a' shows that the held FF was data, and both
    // come out.
    MarkedByte got[2];
    const int n = d.Feed(static_cast<uint8_t>(c), got);
    for (int i = 0; i < n; ++i) out.push_back(got[i]);
  }
  return out;
}

TEST(ParmrkDecoder, MarkersBecomeErrorsBreaksAndFfBytes) {
  // The flags are error, then break.
  const MarkedByte a{'a', false, false}, ff{0xFF, false, false};
  struct {
    std::string in;
    std::vector<MarkedByte> out;
  } cases[] = {
      {"a", {a}},
      {std::string("\xff\xff", 2), {ff}},
      {std::string("\xff\x00q", 3), {{'q', true, false}}},
      {std::string("\xff\x00\xff", 3), {{0xFF, true, false}}},
      {std::string("\xff\x00\x00", 3), {{0x00, false, true}}},
      {std::string("a\xff\xff\xff\x00z"
                   "a",
                   7),
       {a, ff, {'z', true, false}, a}},
      // Not a marker the tty makes: the bytes are kept as data.
      {std::string("\xff"
                   "a",
                   2),
       {ff, a}},
      {std::string(1, '\0'), {{0x00, false, false}}},
  };
  for (const auto& c : cases) {
    ParmrkDecoder d;
    EXPECT_EQ(DecodeAll(c.in, d), c.out) << testing::PrintToString(c.in);
    EXPECT_FALSE(d.Pending());
  }
}

TEST(ParmrkDecoder, MarkerSplitAcrossReads) {
  // The same decoder must serve all three calls, since it carries the half-read marker.
  ParmrkDecoder d;
  EXPECT_TRUE(DecodeAll(std::string("\xff", 1), d).empty());
  EXPECT_TRUE(d.Pending());
  EXPECT_TRUE(DecodeAll(std::string(1, '\0'), d).empty());
  EXPECT_EQ(DecodeAll("x", d), (std::vector<MarkedByte>{{'x', true, false}}));
}

}  // namespace
}  // namespace pc::host
