// UTC arithmetic, the zone letters and the status-row clock.
#include "dorv777/station/utc_clock.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/rt/console.h"
#include "tests/dorv777/core_test_support.h"
#include "tests/dorv777/program_under_test.h"

namespace {

// Checks the clock arithmetic on plain values, then the drawn clock on a simulated PC. The
// arithmetic tests walk tables of cases, with Date bundling the fields that ToUtc changes in place
// so that one comparison covers them. The drawing test starts a body of program code that draws
// and then delays, while the test advances the machine in steps and reads the screen between
// draws. Throughout, an offset is the number of hours added to local time to get UTC.
struct Date {
  // Weekdays run from 0 for Sunday to 6 for Saturday.
  uint16_t year, month, day, weekday, hour;
  bool operator==(const Date&) const = default;
};

// GoogleTest uses this to print both dates when a comparison fails; without it the struct would
// appear as raw bytes.
std::ostream& operator<<(std::ostream& os, const Date& d) {
  return os << d.year << "-" << d.month << "-" << d.day << " wd" << d.weekday << " " << d.hour
            << "h";
}

TEST(UtcClockTest, ToUtcRollsTheDateOver) {
  struct Case {
    int16_t offset;
    Date local;
    Date utc;
  };
  // Rows read offset, local, UTC. In the first, 23 + 5 = 28, so the hour becomes 4 and day, month,
  // year and weekday all move on.
  const Case cases[] = {
      {5, {1990, 12, 31, 1, 23}, {1991, 1, 1, 2, 4}},    // into the next year
      {-4, {1992, 3, 1, 0, 1}, {1992, 2, 29, 6, 21}},    // back into a leap February
      {-4, {1991, 3, 1, 5, 1}, {1991, 2, 28, 4, 21}},    // and a common one
      {-3, {1991, 1, 1, 0, 2}, {1990, 12, 31, 6, 23}},   // Sunday back to Saturday
      {2, {1991, 4, 30, 6, 22}, {1991, 5, 1, 0, 0}},     // Saturday on to Sunday
      {3, {1991, 6, 15, 6, 12}, {1991, 6, 15, 6, 15}},   // same day
      {-12, {1991, 6, 15, 6, 12}, {1991, 6, 15, 6, 0}},  // midnight is still that day
      {11, {1991, 6, 15, 6, 13}, {1991, 6, 16, 0, 0}},
  };
  for (const Case& c : cases) {
    // ToUtc overwrites its arguments, so it works on a copy and c.local stays intact for the
    // failure message.
    Date d = c.local;
    dorv::ToUtc(c.offset, d.hour, d.year, d.month, d.day, d.weekday);
    EXPECT_EQ(d, c.utc) << "offset " << c.offset << " from " << c.local;
  }
}

TEST(UtcClockTest, WrapHourTouchesOnlyTheHour) {
  struct Case {
    int16_t offset;
    uint16_t hour, wrapped;
  };
  // Both directions wrap by 24: 23 + 5 = 28 gives 4, and 1 - 4 = -3 gives 21.
  for (const Case c : {Case{5, 23, 4}, Case{-4, 1, 21}, Case{0, 0, 0}, Case{11, 12, 23},
                       Case{-12, 11, 23}, Case{1, 23, 0}}) {
    uint16_t h = c.hour;
    dorv::WrapHour(c.offset, h);
    EXPECT_EQ(h, c.wrapped) << c.hour << " + " << c.offset;
  }
}

TEST(UtcClockTest, DaysInMonth) {
  const uint16_t common[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (uint16_t m = 1; m <= 12; ++m) {
    EXPECT_EQ(dorv::DaysInMonth(m, 1991), common[m - 1]) << m;
    EXPECT_EQ(dorv::DaysInMonth(m, 1992), m == 2 ? 29 : common[m - 1]) << m;
  }
  EXPECT_EQ(dorv::DaysInMonth(2, 2000), 29);
  // Months outside 1 to 12 have no days, at either end.
  EXPECT_EQ(dorv::DaysInMonth(0, 1991), 0);
  EXPECT_EQ(dorv::DaysInMonth(13, 1991), 0);
}

TEST(UtcClockTest, TwoDigits) {
  struct Case {
    uint16_t n;
    const char* text;
  };
  // Two digits is a minimum width: 7 gains a zero, while 123 and the largest uint16_t keep all
  // their digits.
  for (const Case c : {Case{0, "00"}, Case{7, "07"}, Case{12, "12"}, Case{59, "59"},
                       Case{123, "123"}, Case{65535, "65535"}}) {
    EXPECT_EQ(dorv::TwoDigits(c.n), c.text);
  }
}

TEST(UtcClockTest, ZoneLettersBothWays) {
  // Index is offset + 12, so M is -12, Z at index 12 is 0 and X is +11. J is skipped.
  const std::string letters = "MLKIHGFEDCBAZNOPQRSTUVWX";  // -12 .. +11
  for (int16_t offset = -12; offset <= 11; ++offset) {
    const char letter = letters[static_cast<std::size_t>(offset + 12)];
    EXPECT_EQ(dorv::ZoneLetterOf(offset), std::string(1, letter)) << offset;
    int16_t back = 99;
    ASSERT_TRUE(dorv::ZoneLetterOffset(letter, back)) << letter;
    EXPECT_EQ(back, offset) << letter;
  }
  for (const int16_t outside : {int16_t{-13}, int16_t{12}, int16_t{300}}) {
    EXPECT_TRUE(dorv::ZoneLetterOf(outside).empty()) << outside;
  }
  for (const char refused : {'J', 'Y', 'z', '0', ' '}) {
    // 99 is no valid offset, so it shows whether a refused letter wrote to the output.
    int16_t offset = 99;
    EXPECT_FALSE(dorv::ZoneLetterOffset(refused, offset)) << refused;
    EXPECT_EQ(offset, 99) << "left alone";
  }
}

TEST(UtcClockTest, ZoneNames) {
  struct Case {
    const char* text;
    bool accepted;
    int16_t offset;
  };
  const Case cases[] = {
      {"AST", true, 4},  {"EDST", true, 4}, {"EST", true, 5},  {"CDST", true, 5}, {"CST", true, 6},
      {"MDST", true, 6}, {"MST", true, 7},  {"PDST", true, 7}, {"PST", true, 8},  {"GMT", true, 0},
      {"Z", true, 0},    {"A", true, -1},   {"J", false, 0},   {"Y", false, 0},   {"UTC", false, 0},
      {"", false, 0},    {"gmt", false, 0},  // the prompt upper-cases first
  };
  for (const Case& c : cases) {
    int16_t offset = 99;
    EXPECT_EQ(dorv::ZoneTextToOffset(c.text, offset), c.accepted) << c.text;
    // Refused rows carry a placeholder 0, so the offset is compared only for accepted names.
    if (c.accepted) {
      EXPECT_EQ(offset, c.offset) << c.text;
    }
  }
}

struct ClockCells {
  std::string text;
  uint8_t attr = 0;
};
ClockCells ReadClock(const harness::Pc& pc) {
  ClockCells c;
  // Row counts from 1 but substr and Attr count from 0, so both reads start at screen column 71 of
  // row 16. The ninth character is the blank after the seconds.
  c.text = pc.Row(16).substr(70, 9);
  c.attr = pc.Attr(70, 15);
  return c;
}

TEST(UtcClockTest, ShowClockDrawsUtcAtTheEndOfTheStatusRow) {
  harness::Options options;
  options.start_time = {1990, 12, 31, 1, 23, 30, 15, 0};
  harness::Pc pc(options);
  bool done = false;
  // The three draws fall at about 0, 100 and 200 ms, so the stops at 50, 150 and 250 ms each see
  // the result of exactly one more call.
  dorv777_test::StartBody(pc, [&done] {
    dorv::Settings().UtcOffset = int16_t{5};
    dorv::ShowClock(false);
    done = true;
    pc::rt::Delay(100);  // parks the program with the clock drawn
    dorv::ShowClock(false);
    pc::rt::Delay(100);
    dorv::ShowClock(true);
    pc::rt::Delay(100);
  });
  pc.RunMs(50);
  ASSERT_TRUE(done);
  const config::ConfigSettings& cfg = dorv::ConfigBlock.Settings;
  ClockCells c = ReadClock(pc);
  EXPECT_EQ(c.text, "04:30:15 ");
  EXPECT_EQ(c.attr, cfg.MainMenuBackground << 4 | cfg.MenuForeground);
  EXPECT_EQ(pc.Row(16).substr(0, 70), std::string(70, ' ')) << "nothing else on the row";
  EXPECT_EQ(pc.Row(17), std::string(80, ' '));
  EXPECT_EQ(pc.cursor_row0(), 0) << "the cursor is back where it was";
  EXPECT_EQ(pc.cursor_col0(), 0);

  // Within the same second nothing is drawn unless forced.
  pc::devices().video.WriteWord(0xB800, (15 * 80 + 70) * 2, 0x0758);  // an 'X'
  pc.RunMs(100);
  // The second, unforced call has run by now, still in second 15, and the surviving X proves it
  // drew nothing.
  EXPECT_EQ(ReadClock(pc).text[0], 'X');
  pc.RunMs(100);
  EXPECT_EQ(ReadClock(pc).text, "04:30:15 ");
}

}  // namespace
