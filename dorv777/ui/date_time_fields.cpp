// The date, time and zone fields.
#include "dorv777/ui/date_time_fields.h"

#include "dorv777/station/settings.h"
#include "dorv777/station/utc_clock.h"
#include "dorv777/ui/entry_field.h"
#include "pc/rt/dosunit.h"
#include "screen/screen.h"

namespace dorv {
namespace {

constexpr uint8_t kDateLength = 10;
constexpr uint8_t kTimeLength = 8;
constexpr uint8_t kZoneLength = 4;
constexpr std::size_t kDateDigits = 8;
constexpr std::size_t kTimeDigits = 6;

constexpr FieldPlace kDateField{" Enter Local Date (mm/dd/yyyy):            ", 19, 51, kDateLength};
constexpr FieldPlace kTimeField{" Enter Local Time (hh:mm:ss):          ", 21, 51, kTimeLength};
constexpr FieldPlace kZoneField{" Enter Local Zone (A thru Z):      ", 23, 53, kZoneLength};

using FieldText = pc::rt::PString<kDateLength>;

// The digits of a text, others dropped; at most the room of a field.
FieldText DigitsOf(std::string_view text) {
  FieldText digits;
  for (const char c : text) {
    if (c >= '0' && c <= '9') digits.Append(c);
  }
  return digits;
}

uint16_t Number(std::string_view digits) {
  uint16_t n = 0;
  for (const char c : digits) n = static_cast<uint16_t>(n * 10 + (c - '0'));
  return n;
}

// Three numbers of two digits (the last of four for a year) joined by a separator.
FieldText Joined(uint16_t a, uint16_t b, uint16_t c, char separator) {
  FieldText text;
  for (const uint16_t n : {a, b, c}) {
    if (!text.empty()) text.Append(separator);
    const pc::rt::PString<5> digits = TwoDigits(n);
    for (const char digit : digits.view()) text.Append(digit);
  }
  return text;
}

FieldText Today() {
  uint16_t year = 0, month = 0, day = 0, weekday = 0;
  pc::rt::GetDate(year, month, day, weekday);
  return Joined(month, day, year, '/');
}

FieldText Now() {
  uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
  pc::rt::GetTime(hour, minute, second, hundredths);
  return Joined(hour, minute, second, ':');
}

// The zone: a letter or a zone name; empty keeps UtcOffset.
void EnterLocalZone(bool& accepted) {
  pc::rt::PString<kZoneLength> text;
  text = ZoneLetterOf(Settings().UtcOffset).view();
  bool ok = true;
  do {
    ok = true;
    AskInField(kZoneField, text, accepted);
    if (accepted && !text.empty()) {
      int16_t offset = 0;
      ok = ZoneTextToOffset(text.view(), offset);
      if (ok) Settings().UtcOffset = offset;
    }
    if (!ok) screen::ErrorBeep();
  } while (!ok && accepted);
}

// One of the date or time fields: asks until a changed entry passes its check (and is
// set) or the entry is left as it was, then runs the next field; escaping from that one
// asks here again.
struct ClockField {
  const FieldPlace& place;
  FieldText (*current)();
  bool (*set)(std::string_view text);  // checks and sets; false when refused
  void (*next)(bool& accepted);
};

void RunClockField(const ClockField& field, bool& accepted) {
  FieldText text = field.current();
  FieldText reference = text;
  bool ok = true;
  bool next_escaped = false;
  do {
    ok = true;
    next_escaped = false;
    AskInField(field.place, text, accepted);
    if (accepted && text.view() != reference.view() && !text.empty()) {
      reference = DigitsOf(text.view());
      ok = field.set(text.view());
      if (!ok) screen::ErrorBeep();
    }
    if (accepted && ok) {
      bool next_accepted = true;
      field.next(next_accepted);
      next_escaped = !next_accepted;
    }
  } while (accepted && (!ok || next_escaped));
}

bool SetLocalDate(std::string_view text) {
  LocalDate d;
  if (!ParseLocalDate(text, d)) return false;
  // A year the clock cannot hold is refused by DOS, and the date stays as it was.
  pc::rt::SetDate(d.year, d.month, d.day);
  return true;
}

bool SetLocalTime(std::string_view text) {
  LocalTime t;
  if (!ParseLocalTime(text, t)) return false;
  pc::rt::SetTime(t.hour, t.minute, t.second, 0);
  return true;
}

void EnterLocalTime(bool& accepted) {
  RunClockField({kTimeField, Now, SetLocalTime, EnterLocalZone}, accepted);
}

void EnterLocalDate(bool& accepted) {
  RunClockField({kDateField, Today, SetLocalDate, EnterLocalTime}, accepted);
}

}  // namespace

bool ParseLocalDate(std::string_view text, LocalDate& date) {
  const FieldText digits = DigitsOf(text);
  if (digits.size() != kDateDigits) return false;
  const std::string_view d = digits.view();
  date = {Number(d.substr(4, 4)), Number(d.substr(0, 2)), Number(d.substr(2, 2))};
  return date.day >= 1 && date.day <= DaysInMonth(date.month, date.year);
}

bool ParseLocalTime(std::string_view text, LocalTime& time) {
  const FieldText digits = DigitsOf(text);
  if (digits.size() != kTimeDigits) return false;
  const std::string_view d = digits.view();
  time = {Number(d.substr(0, 2)), Number(d.substr(2, 2)), Number(d.substr(4, 2))};
  return time.hour <= 23 && time.minute <= 59 && time.second <= 59;
}

void EnterDateTime(bool& chosen) {
  EnterLocalDate(chosen);
}

}  // namespace dorv
