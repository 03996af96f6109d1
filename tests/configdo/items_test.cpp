// The value cycles of the eleven items: each cycle in full from its first value, the
// steps from values outside the ranges, and that from a value inside an item's range no
// value outside it is ever reached.
#include "configdo/items.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using configdo::NextValue;

struct Range {
  int item;
  std::vector<int> values;  // the in-range values in cycle order, from the first
};

std::vector<int> Span(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

std::vector<int> PageLengths() {
  std::vector<int> v = {0};
  for (int i = 50; i <= 70; ++i) v.push_back(i);
  return v;
}

const std::vector<Range>& Ranges() {
  static const std::vector<Range> ranges = {
      {1, Span(0, 7)},  {2, Span(0, 7)},  {3, Span(0, 7)},     {4, Span(0, 15)},
      {5, Span(0, 15)}, {6, Span(0, 15)}, {7, Span(0, 15)},    {8, Span(1, 4)},
      {9, Span(1, 2)},  {10, Span(0, 2)}, {11, PageLengths()},
  };
  return ranges;
}

TEST(ItemsTest, EachCycleRunsItsRangeInOrderAndComesRound) {
  for (const Range& r : Ranges()) {
    const std::size_t n = r.values.size();
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_EQ(NextValue(static_cast<uint8_t>(r.item), static_cast<uint8_t>(r.values[i])),
                r.values[(i + 1) % n])
          << "item " << r.item << " from " << r.values[i];
    }
  }
}

TEST(ItemsTest, NothingOutsideARangeIsReachableFromInside) {
  for (const Range& r : Ranges()) {
    const std::set<int> inside(r.values.begin(), r.values.end());
    for (int start : r.values) {
      int v = start;
      for (int step = 0; step < 300; ++step) {
        v = NextValue(static_cast<uint8_t>(r.item), static_cast<uint8_t>(v));
        ASSERT_TRUE(inside.count(v)) << "item " << r.item << " reaches " << v << " from " << start;
      }
    }
  }
}

// Values read from a damaged file: at or above the top they start the cycle again; the
// page lengths 1-49 step by one up to 50.
TEST(ItemsTest, StepsFromOutsideTheRange) {
  struct Case {
    int item, value, next;
  };
  const Case cases[] = {
      {1, 8, 0},    {3, 255, 0}, {4, 16, 0},   {7, 200, 0}, {8, 0, 1},
      {8, 5, 1},    {8, 255, 1}, {9, 0, 1},    {9, 3, 1},   {10, 3, 0},
      {10, 255, 0}, {11, 1, 2},  {11, 49, 50}, {11, 71, 0}, {11, 255, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextValue(static_cast<uint8_t>(c.item), static_cast<uint8_t>(c.value)), c.next)
        << "item " << c.item << " from " << c.value;
  }
}

TEST(ItemsTest, ColourNamesAreThirteenCharacters) {
  EXPECT_EQ(configdo::ColourName(0), "Black        ");
  EXPECT_EQ(configdo::ColourName(7), "Light Gray   ");
  EXPECT_EQ(configdo::ColourName(13), "Light Magenta");
  EXPECT_EQ(configdo::ColourName(15), "White        ");
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(configdo::ColourName(static_cast<uint8_t>(c)).size(), 13u);
}

}  // namespace
