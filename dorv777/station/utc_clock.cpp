/*
 * Turns the PC's local time into UTC for display and date arithmetic, with one signed hour offset.
 * The user's zone letter or name becomes that offset through ZoneTextToOffset, and ZoneLetterOf
 * turns an offset back into a letter. ShowClock applies the offset with WrapHour, to the hour
 * alone, while ToUtc also carries the change into day, month, year and weekday. The clock state
 * holds the local time last drawn, so further unforced calls within the same second draw nothing.
 */
#include "dorv777/station/utc_clock.h"

#include "dorv777/station/config_block_data.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/settings.h"
#include "dorv777/station/text.h"
#include "pc/rt/console.h"
#include "pc/rt/dosunit.h"
#include "screen/screen.h"

namespace dorv {
namespace {

constexpr int kHoursPerDay = 24;
constexpr int kDaysPerWeek = 7;
// The clock's field on the status row; the window takes the row below too, so the
// ninth character moves the cursor down instead of scrolling.
constexpr uint8_t kClockFirstColumn = 71;
constexpr uint8_t kClockLastColumn = 79;

struct ZoneName {
  std::string_view name;
  char letter;
};
// The match is exact, and the letter leads to the offset: "EST" gives 'R', code 82, and 82 - 77
// adds 5 hours.
constexpr ZoneName kZoneNames[] = {
    {"AST", 'Q'},  {"EDST", 'Q'}, {"EST", 'R'},  {"CDST", 'R'}, {"CST", 'S'},
    {"MDST", 'S'}, {"MST", 'T'},  {"PDST", 'T'}, {"PST", 'U'},  {"GMT", 'Z'},
};

}  // namespace

UtcClockState& utc_clock_state() {
  static UtcClockState state;
  return state;
}

void ResetUtcClock() {
  utc_clock_state() = {};
}

// The sum is a signed int so that an hour below zero shows: 3 with offset -5 gives -2 and becomes
// 22. One correction is enough for an hour of 0-23 and an offset of -12..+11.
void WrapHour(int16_t offset, uint16_t& hour) {
  int h = hour + offset;
  if (h >= kHoursPerDay) {
    h -= kHoursPerDay;
  } else if (h < 0) {
    h += kHoursPerDay;
  }
  hour = static_cast<uint16_t>(h);
}

uint16_t DaysInMonth(uint16_t month, uint16_t year) {
  switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return year % 4 == 0 ? 29 : 28;
    default:
      return 0;
  }
}

// 31 December 22:00 with offset 5 gives h = 27: day 32 passes 31, month 13 becomes 1 of the next
// year, and the result is 1 January 03:00.
void ToUtc(int16_t offset, uint16_t& hour, uint16_t& year, uint16_t& month, uint16_t& day,
           uint16_t& weekday) {
  int h = hour + offset;
  if (h > kHoursPerDay - 1) {
    weekday = static_cast<uint16_t>((weekday + 1) % kDaysPerWeek);
    ++day;
    if (day > DaysInMonth(month, year)) {
      ++month;
      if (month == 13) {
        month = 1;
        ++year;
      }
      day = 1;
    }
    h -= kHoursPerDay;
  } else if (h < 0) {
    weekday = static_cast<uint16_t>(weekday == 0 ? kDaysPerWeek - 1 : weekday - 1);
    --day;
    if (day == 0) {
      --month;
      if (month == 0) {
        month = 12;
        --year;
      }
      // Month and year have stepped back first, so this is the length of the earlier month: 1
      // March 2024 becomes 29 February.
      day = DaysInMonth(month, year);
    }
    h += kHoursPerDay;
  }
  hour = static_cast<uint16_t>(h);
}

pc::rt::PString<5> TwoDigits(uint16_t number) {
  pc::rt::PString<5> text = DecimalText(number);
  if (text.size() == 1) {
    // Saved first, because the next assignment replaces text.
    const char digit = text.At(1);
    text = "0";
    text.Append(digit);
  }
  return text;
}

namespace {

// The two digits of a number below 100, at text[0] and text[1].
void PutTwoDigits(uint16_t number, char* text) {
  const pc::rt::PString<5> digits = TwoDigits(number);
  text[0] = digits.At(1);
  text[1] = digits.At(2);
}

}  // namespace

void ShowClock(bool force) {
  // Browse mode holds the clock: its indicator stands where the clock is shown.
  if (BrowseActive()) return;
  UtcClockState& st = utc_clock_state();
  uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
  pc::rt::GetTime(hour, minute, second, hundredths);
  if (!force && hour == st.ShownHour && minute == st.ShownMinute && second == st.ShownSecond) {
    return;
  }
  st.ShownHour = hour;
  st.ShownMinute = minute;
  st.ShownSecond = second;
  // The hour is shifted only after the local one is stored, since the comparison above is between
  // local times.
  WrapHour(Settings().UtcOffset, hour);

  // "hh:mm:ss " fills the clock's nine columns.
  char text[9] = {'0', '0', ':', '0', '0', ':', '0', '0', ' '};
  PutTwoDigits(hour, &text[0]);
  PutTwoDigits(minute, &text[3]);
  PutTwoDigits(second, &text[6]);

  const config::ConfigSettings& cfg = ConfigBlock.Settings;
  screen::PushCursor(screen::CursorCode::kHidden);
  screen::PushWindow(kClockFirstColumn, kStatusRow, kClockLastColumn, kStatusRow + 1);
  screen::PushColour(cfg.MenuForeground, cfg.MainMenuBackground);
  pc::rt::Write(std::string_view(text, sizeof text));
  screen::PopColour();
  screen::PopWindow();
  screen::PopCursor();
}

bool ZoneLetterOffset(char letter, int16_t& offset) {
  if (letter >= 'A' && letter <= 'I') {
    offset = static_cast<int16_t>(-(letter - 64));
  } else if (letter >= 'K' && letter <= 'M') {
    // J is left out of the letters, so one less is counted from here on: 'K', 75, gives -10 and
    // 'M', 77, gives -12.
    offset = static_cast<int16_t>(-(letter - 65));
  } else if (letter >= 'N' && letter <= 'X') {
    // 'N' is 78 and gives +1, 'X' is 88 and gives +11.
    offset = static_cast<int16_t>(letter - 77);
  } else if (letter == 'Z') {
    offset = 0;
  } else {
    return false;
  }
  return true;
}

pc::rt::PString<1> ZoneLetterOf(int16_t offset) {
  pc::rt::PString<1> letter;
  if (offset >= -12 && offset <= -10) {
    letter.Append(static_cast<char>(65 - offset));
  } else if (offset >= -9 && offset <= -1) {
    letter.Append(static_cast<char>(64 - offset));
  } else if (offset == 0) {
    letter.Append('Z');
  } else if (offset >= 1 && offset <= 11) {
    letter.Append(static_cast<char>(offset + 77));
  }
  return letter;
}

char ZoneNameToLetter(std::string_view text) {
  for (const ZoneName& z : kZoneNames) {
    if (z.name == text) return z.letter;
  }
  return 0;
}

// The length decides which table applies, as no zone name is one character long. When the result
// is false, offset keeps its value.
bool ZoneTextToOffset(std::string_view text, int16_t& offset) {
  if (text.size() == 1) return ZoneLetterOffset(text[0], offset);
  const char letter = ZoneNameToLetter(text);
  return letter != 0 && ZoneLetterOffset(letter, offset);
}

}  // namespace dorv
