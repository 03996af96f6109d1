// The entry fields on row 25: their checks as tables, and each field run as the program
// runs it, with the keys a user types.
#include "dorv777/ui/entry_fields.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dorv777/link/tono_commands.h"
#include "dorv777/station/directories.h"
#include "dorv777/station/settings.h"
#include "dorv777/ui/date_time_fields.h"
#include "pc/rt/dosunit.h"
#include "screen/screen.h"
#include "tests/dorv777/core_test_support.h"
#include "tests/dorv777/program_under_test.h"

namespace {

using dorv::link;
using dorv::Settings;
namespace key = harness::key;

TEST(EntryFieldChecks, SpeedForms) {
  // The form is three digits, or two digits, a point and one digit. So "45" is too short, and
  // "4.55" has its point in the wrong place.
  for (const char* ok : {"045", "45.5", "110", "99.9", "300"})
    EXPECT_TRUE(dorv::SpeedFormOk(ok)) << ok;
  for (const char* bad : {"45", "4.55", "45,5", "4A5", "", "4", "A45", "455.", "45.A", "45."}) {
    EXPECT_FALSE(dorv::SpeedFormOk(bad)) << bad;
  }
}

TEST(EntryFieldChecks, AmtorCodesAndBitPatterns) {
  // An empty code passes, unlike an empty bit pattern below. Lower case fails here although the
  // entry field takes it, because the field turns letters into upper case before the check.
  for (const char* ok : {"ABCD", "", "ZZZZ"}) EXPECT_TRUE(dorv::IsAmtorCode(ok)) << ok;
  for (const char* bad : {"ABC", "AB1D", "abcd", "ABCDE", "AB D"}) {
    EXPECT_FALSE(dorv::IsAmtorCode(bad)) << bad;
  }
  for (const char* ok : {"00000", "10101", "11111"}) EXPECT_TRUE(dorv::BitPatternOk(ok)) << ok;
  for (const char* bad : {"1010", "101010", "10201", "", "1010A"}) {
    EXPECT_FALSE(dorv::BitPatternOk(bad)) << bad;
  }
}

TEST(EntryFieldChecks, DatesAndTimes) {
  struct DateCase {
    const char* text;
    bool ok;
    // Compared only when ok is true; refused cases leave it empty.
    dorv::LocalDate date;
  };
  // Accepted are two-digit month and day with separators, or eight bare digits. "2/5/1988" also
  // has eight characters but is refused. The day is checked against its month and year: February
  // 29 exists in 1992 but not in 1991, and April has no 31st.
  for (const DateCase& c :
       {DateCase{"02/29/1991", false, {}}, DateCase{"02/29/1992", true, {1992, 2, 29}},
        DateCase{"02/28/1991", true, {1991, 2, 28}}, DateCase{"2/5/1988", false, {}},
        DateCase{"03151992", true, {1992, 3, 15}}, DateCase{"13/01/1991", false, {}},
        DateCase{"00/10/1991", false, {}}, DateCase{"04/31/1991", false, {}},
        DateCase{"04/00/1991", false, {}}, DateCase{"12-31-1999", true, {1999, 12, 31}}}) {
    dorv::LocalDate d;
    EXPECT_EQ(dorv::ParseLocalDate(c.text, d), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(d.year, c.date.year) << c.text;
      EXPECT_EQ(d.month, c.date.month) << c.text;
      EXPECT_EQ(d.day, c.date.day) << c.text;
    }
  }
  dorv::LocalTime t;
  for (const char* bad : {"24:00:00", "12:60:00", "12:00:60", "7:05:00", "1234567"}) {
    EXPECT_FALSE(dorv::ParseLocalTime(bad, t)) << bad;
  }
  // An ASSERT, because the fields of t mean something only after a successful parse.
  ASSERT_TRUE(dorv::ParseLocalTime("23:59:59", t));
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.minute, 59);
  EXPECT_EQ(t.second, 59);
  EXPECT_TRUE(dorv::ParseLocalTime("000000", t));
}

// A field run as the program, from fresh state with the set-up file's values.
class EntryFieldTest : public ::testing::Test {
 protected:
  // Returns while the field is still waiting for keys, so both functions are kept in members that
  // outlive this call. The preparation runs inside the program body just before the field, so the
  // field opens with the prepared values.
  void Run(std::function<void()> prepare, std::function<void(bool&)> field) {
    prepare_ = std::move(prepare);
    field_ = std::move(field);
    dorv777_test::StartBody(pc_, [this] {
      prepare_();
      field_(chosen_);
      done_ = true;
    });
  }
  void Press(uint16_t bios_key) {
    pc_.Key(bios_key);
    pc_.RunMs(200);  // past an error beep
  }
  // Screen columns col .. col + length - 1 of row 25 (code page 437).
  std::string Row25(int col, std::size_t length) const {
    // For column 45 the offset is 24 * 80 + 45 - 1 = 1964, since columns count from 1 and the
    // string from 0.
    return pc_.ScreenBytes().substr(static_cast<std::size_t>(24 * 80 + col - 1), length);
  }
  // Each character costs 200 ms of virtual time, so long texts move the program's clock on
  // noticeably.
  void TypeText(std::string_view text) {
    for (const char c : text) Press(key::Char(c));
  }
  int BeepsSince(std::size_t tones) const { return coretest::ErrorBeepsSince(pc_, tones); }
  bool Row25Has(std::string_view text) const { return pc_.Row(25).find(text) != std::string::npos; }

  harness::Pc pc_;
  std::function<void()> prepare_;
  std::function<void(bool&)> field_;
  // Starts true, so a false afterwards can only have been set by the field.
  bool chosen_ = true;
  // Stays false while the field is asking, which is how a test tells a refused entry from an
  // accepted one.
  bool done_ = false;
};

TEST_F(EntryFieldTest, RefusedSpeedBeepsAndAsksAgainEmpty) {
  Run([] {}, dorv::EnterSpeed);
  EXPECT_TRUE(Row25Has(" Enter Speed:      "));
  const std::size_t tones = pc_.tones().size();
  TypeText("45");
  Press(key::kEnter);
  EXPECT_EQ(BeepsSince(tones), 1);
  EXPECT_FALSE(done_);
  EXPECT_EQ(Row25(45, 4), "    ") << "the speed field starts empty again";
  TypeText("45.5");
  Press(key::kEnter);
  ASSERT_TRUE(done_);
  EXPECT_TRUE(chosen_);
  EXPECT_EQ(link().SpeedText.view(), "45.5");
  // Columns 2 to 79 of row 25; 0xCD is the double horizontal line in code page 437. The two
  // corners are left out.
  EXPECT_EQ(pc_.ScreenBytes().substr(24 * 80 + 1, 78), std::string(78, '\xCD'))
      << "the frame's edge is back";
}

TEST_F(EntryFieldTest, RefusedCodeKeepsTheTypedTextAndLowerCaseIsAccepted) {
  Run([] { Settings().ArqCode = "ABCD"; }, dorv::EnterArqCode);
  EXPECT_EQ(Row25(46, 4), "ABCD");
  const std::size_t tones = pc_.tones().size();
  // Backspace takes off the D and the digit replaces it, giving "ABC1", which fails because a code
  // holds letters only.
  Press(key::kBackspace);
  Press(key::Char('1'));
  Press(key::kEnter);
  EXPECT_EQ(BeepsSince(tones), 1);
  EXPECT_EQ(Row25(46, 4), "ABC1") << "asked again with the typed text";
  // Del empties the whole field, so the new code does not mix with the refused text.
  Press(key::kDel);
  TypeText("wxyz");
  EXPECT_EQ(Row25(46, 4), "WXYZ");
  Press(key::kEnter);
  ASSERT_TRUE(done_);
  EXPECT_EQ(Settings().ArqCode.view(), "WXYZ");
}

TEST_F(EntryFieldTest, BitInversionTakesFiveBinaryDigits) {
  Run([] {}, dorv::EnterBitInversion);
  const std::size_t tones = pc_.tones().size();
  Press(key::kDel);
  // "1020" is refused, and its text stays in the field. The next "1" makes it "10201", now long
  // enough but still refused for the 2, hence two beeps.
  TypeText("1020");
  Press(key::kEnter);
  TypeText("1");
  Press(key::kEnter);
  EXPECT_EQ(BeepsSince(tones), 2);
  EXPECT_EQ(link().BitInvertPattern.view(), "00000");
  // Four backspaces cut "10201" down to "1", and "0101" then completes "10101".
  Press(key::kBackspace);
  Press(key::kBackspace);
  Press(key::kBackspace);
  Press(key::kBackspace);
  TypeText("0101");
  Press(key::kEnter);
  ASSERT_TRUE(done_);
  EXPECT_EQ(link().BitInvertPattern.view(), "10101");
}

// Every field: its maximum length holds whatever is typed, and Esc keeps the variable.
struct FieldCase {
  const char* name;
  // A plain function pointer, so the table can hold the entry functions and lambdas without
  // captures alike.
  void (*field)(bool&);
  std::string (*value)();
  // A character the field accepts; the lower-case one also checks the change to upper case.
  char typed;
  std::size_t max_length;
};

// EnterFilename needs the variable as well, so this gives it the signature that FieldCase expects.
void SendFileField(bool& chosen) {
  dorv::EnterFilename(dorv::SendFileName(), chosen);
}

class EveryFieldTest : public EntryFieldTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(EveryFieldTest, EscKeepsTheValue) {
  const FieldCase& c = GetParam();
  Run([] {}, c.field);
  // Read after the field has opened but before typing, so it holds the value from the set-up file.
  const std::string before = c.value();
  // 70 characters exceed the longest maximum in the table, 54.
  TypeText(std::string(70, c.typed));
  Press(key::kEsc);
  ASSERT_TRUE(done_);
  EXPECT_FALSE(chosen_);
  EXPECT_EQ(c.value(), before);
  EXPECT_TRUE(pc_.Row(25).find("Enter") == std::string::npos) << "the prompt is gone";
}

TEST_P(EveryFieldTest, HoldsItsMaximum) {
  const FieldCase& c = GetParam();
  Run([] {}, c.field);
  // Without this the value already in the field would take up part of its length and the result
  // would not be the typed character alone.
  Press(key::kDel);
  TypeText(std::string(70, c.typed));
  Press(key::kEnter);
  ASSERT_TRUE(done_);
  EXPECT_TRUE(chosen_);
  // For SelFec, 70 times 'q' must end as "QQQQ".
  EXPECT_EQ(c.value(), std::string(c.max_length, screen::UpCase(c.typed)));
}

// The last lambda makes the name part of the test's name, so names must be unique and hold no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Fields, EveryFieldTest,
    ::testing::Values(
        FieldCase{"SelcalOn", dorv::EnterSelcalOnCode, [] { return Settings().SelcalOnCode.str(); },
                  'K', 16},
        FieldCase{"SelcalOff", dorv::EnterSelcalOffCode,
                  [] { return Settings().SelcalOffCode.str(); }, 'K', 16},
        FieldCase{"SelFec", dorv::EnterSelFecCode, [] { return Settings().SelFecCode.str(); }, 'q',
                  4},
        FieldCase{"Arq", dorv::EnterArqCode, [] { return Settings().ArqCode.str(); }, 'Q', 4},
        FieldCase{"BitInversion", dorv::EnterBitInversion,
                  [] { return link().BitInvertPattern.str(); }, '1', 5},
        FieldCase{"SendFile", SendFileField, [] { return dorv::SendFileName().str(); }, 'F', 54}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntryFieldTest, EscFromSpeedKeepsTheLastSpeed) {
  Run([] { link().SpeedText = "075"; }, dorv::EnterSpeed);
  // A valid speed, so it is Esc and not the form check that keeps it from being stored.
  TypeText("110");
  Press(key::kEsc);
  ASSERT_TRUE(done_);
  EXPECT_FALSE(chosen_);
  EXPECT_EQ(link().SpeedText.view(), "075");
}

TEST_F(EntryFieldTest, DateThenTimeThenZoneAndEscapesLeadBack) {
  Run([] {}, dorv::EnterDateTime);
  EXPECT_TRUE(Row25Has("Enter Local Date (mm/dd/yyyy):"));
  EXPECT_EQ(Row25(51, 10), "01/01/1991");
  const std::size_t tones = pc_.tones().size();
  Press(key::kDel);
  TypeText("02/29/1991");
  Press(key::kEnter);
  EXPECT_EQ(BeepsSince(tones), 1) << "no February 29 in 1991";
  EXPECT_TRUE(Row25Has("Enter Local Date"));
  Press(key::kDel);
  TypeText("02291992");
  Press(key::kEnter);
  uint16_t year = 0, month = 0, day = 0, weekday = 0;
  // The date is set as soon as it is accepted, before the time is asked.
  pc::rt::GetDate(year, month, day, weekday);
  EXPECT_EQ(year, 1992);
  EXPECT_EQ(month, 2);
  EXPECT_EQ(day, 29);
  // The seconds are left out because the clock runs on: the 22 keys so far took 4.4 s.
  EXPECT_TRUE(Row25Has("Enter Local Time (hh:mm:ss): 12:00:"));
  Press(key::kEsc);
  EXPECT_TRUE(Row25Has("Enter Local Date")) << "escaping the time brings the date back";
  Press(key::kEnter);  // unchanged: straight on to the time
  Press(key::kDel);
  TypeText("24:00:00");
  Press(key::kEnter);
  EXPECT_TRUE(Row25Has("Enter Local Time"));
  Press(key::kDel);
  TypeText("7:05:00");
  Press(key::kEnter);
  EXPECT_TRUE(Row25Has("Enter Local Time"));
  // One beep for February 29, one for hour 24 and one for the one-digit hour, counted from the
  // opening of the field.
  EXPECT_EQ(BeepsSince(tones), 3);
  Press(key::kDel);
  TypeText("23:30:00");
  Press(key::kEnter);
  uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
  pc::rt::GetTime(hour, minute, second, hundredths);
  EXPECT_EQ(hour, 23);
  EXPECT_EQ(minute, 30);
  EXPECT_TRUE(Row25Has("Enter Local Zone (A thru Z): Z"));
  Press(key::kEsc);
  EXPECT_TRUE(Row25Has("Enter Local Time")) << "escaping the zone brings the time back";
  Press(key::kEnter);
  Press(key::kDel);
  TypeText("j");
  Press(key::kEnter);
  EXPECT_EQ(BeepsSince(tones), 4) << "J has no offset";
  EXPECT_TRUE(Row25Has("Enter Local Zone"));
  Press(key::kDel);
  TypeText("edst");
  Press(key::kEnter);
  ASSERT_TRUE(done_);
  EXPECT_TRUE(chosen_);
  // The offset is what is added to local time to get UTC: EDST is four hours behind, so it is
  // stored as 4.
  EXPECT_EQ(Settings().UtcOffset, 4);
}

TEST_F(EntryFieldTest, EmptyZoneKeepsTheOffset) {
  // Zone E is five hours ahead of UTC, so by the same sign rule -5 shows as "E" below.
  Run([] { Settings().UtcOffset = int16_t{-5}; }, dorv::EnterDateTime);
  Press(key::kEnter);
  Press(key::kEnter);
  EXPECT_TRUE(Row25Has("Enter Local Zone (A thru Z): E"));
  // An emptied zone is accepted as "no change", not refused, and the field still ends as chosen.
  Press(key::kDel);
  Press(key::kEnter);
  ASSERT_TRUE(done_);
  EXPECT_TRUE(chosen_);
  EXPECT_EQ(Settings().UtcOffset, -5);
}

TEST_F(EntryFieldTest, EscFromTheDateClearsChosen) {
  Run([] {}, dorv::EnterDateTime);
  // The date is the first step, so there is nothing to go back to and Esc leaves the whole entry.
  Press(key::kEsc);
  ASSERT_TRUE(done_);
  EXPECT_FALSE(chosen_);
}

TEST_F(EntryFieldTest, YearTheClockCannotHoldPassesAndLeavesTheDate) {
  Run([] {}, dorv::EnterDateTime);
  const std::size_t tones = pc_.tones().size();
  Press(key::kDel);
  // A valid calendar date, but DOS keeps years 1980 to 2099. The entry goes on to the time without
  // a beep, and the clock stays in 1991.
  TypeText("06/15/2150");
  Press(key::kEnter);
  EXPECT_EQ(BeepsSince(tones), 0);
  EXPECT_TRUE(Row25Has("Enter Local Time"));
  uint16_t year = 0, month = 0, day = 0, weekday = 0;
  pc::rt::GetDate(year, month, day, weekday);
  EXPECT_EQ(year, 1991);
}

}  // namespace
