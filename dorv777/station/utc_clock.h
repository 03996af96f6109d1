// UTC from the PC's local clock. The PC keeps local time; UtcOffset (station settings)
// is the whole number of hours to add to it for UTC. Here: the hour and date arithmetic,
// the military zone letters through which the user sets the offset, and the clock at
// the right end of the status row (columns 71-79), redrawn when the time has changed.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/rt/pstring.h"

namespace dorv {

// The status row; the clock owns its columns 71-79, the status line the rest.
inline constexpr uint8_t kStatusRow = 16;

struct UtcClockState {
  // The local time last shown; 0:00:00 at start, so the first pass draws the clock.
  uint16_t ShownHour = 0;
  uint16_t ShownMinute = 0;
  uint16_t ShownSecond = 0;
};
UtcClockState& utc_clock_state();
void ResetUtcClock();

// hour + offset, brought into 0-23 by one addition or subtraction of 24; no date change.
void WrapHour(int16_t offset, uint16_t& hour);
// Adds offset to hour and rolls the date (and weekday, 0 Sunday - 6 Saturday) over when
// the hour leaves 0-23.
void ToUtc(int16_t offset, uint16_t& hour, uint16_t& year, uint16_t& month, uint16_t& day,
           uint16_t& weekday);
// 28-31 for months 1-12 (leap year: year mod 4 = 0), 0 for any other month number.
uint16_t DaysInMonth(uint16_t month, uint16_t year);
// Decimal text, with a leading "0" when it is one digit long.
pc::rt::PString<5> TwoDigits(uint16_t number);

// Draws "HH:MM:SS " (the hour in UTC) when the time has changed or when forced; does
// nothing in browse mode.
void ShowClock(bool force);

// The offset a zone letter stands for (A-I -1..-9, K-M -10..-12, N-X +1..+11, Z 0);
// false for J, Y and any other character.
bool ZoneLetterOffset(char letter, int16_t& offset);
// The zone letter of an offset; empty for a value outside -12..+11.
pc::rt::PString<1> ZoneLetterOf(int16_t offset);
// The letter of a zone name ("EST" -> 'R', "GMT" -> 'Z', ...; upper case); 0 when text
// is not one of the names.
char ZoneNameToLetter(std::string_view text);
// What the zone prompt accepts, upper-cased already: a zone letter or a zone name.
bool ZoneTextToOffset(std::string_view text, int16_t& offset);

}  // namespace dorv
