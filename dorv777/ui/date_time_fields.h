// The set-Up menu's "Set Date & Time": the local date, then the local time, then the
// time zone, each an entry field on row 25. Escaping from the time field brings the date
// field back, escaping from the zone field the time field; escaping from the date field
// clears the menu's Chosen flag. An unchanged or emptied date or time sets nothing and
// goes on to the next field. Date and time set the PC's clock (DOS services 2Bh, 2Dh);
// the zone sets UtcOffset.
//
// The checks, open for tests: a date is eight digits month first (other characters
// dropped), a time six digits; each field within its range.
#pragma once

#include <cstdint>
#include <string_view>

namespace dorv {

struct LocalDate {
  uint16_t year = 0, month = 0, day = 0;
};
struct LocalTime {
  uint16_t hour = 0, minute = 0, second = 0;
};
bool ParseLocalDate(std::string_view text, LocalDate& date);
bool ParseLocalTime(std::string_view text, LocalTime& time);

void EnterDateTime(bool& chosen);

}  // namespace dorv
