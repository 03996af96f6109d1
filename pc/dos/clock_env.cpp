// Date and time (functions 2Ah-2Dh) on the virtual PC's clock, the Ctrl-Break switch
// (33h) and the environment of the virtual PC.
#include <strings.h>

#include "pc/board/config.h"
#include "pc/dos/dos_internal.h"

namespace pc::dos {
namespace {

bool IsLeapYear(uint16_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

uint8_t DaysInMonth(uint16_t year, uint8_t month) {
  static constexpr uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

}  // namespace

DateTime GetDateTime() {
  ServicePoint();
  return machine().LocalTime();
}

bool SetDate(uint16_t year, uint8_t month, uint8_t day) {
  ServicePoint();
  // The range DOS accepts.
  if (year < 1980 || year > 2099 || month < 1 || month > 12) return false;
  if (day < 1 || day > DaysInMonth(year, month)) return false;
  DateTime dt = machine().LocalTime();
  dt.year = year;
  dt.month = month;
  dt.day = day;
  machine().SetLocalTime(dt);
  return true;
}

bool SetTime(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths) {
  ServicePoint();
  if (hour > 23 || minute > 59 || second > 59 || hundredths > 99) return false;
  DateTime dt = machine().LocalTime();
  dt.hour = hour;
  dt.minute = minute;
  dt.second = second;
  dt.hundredths = hundredths;
  machine().SetLocalTime(dt);
  return true;
}

bool GetCtrlBreak() {
  ServicePoint();
  return dos_state().ctrl_break;
}

void SetCtrlBreak(bool on) {
  ServicePoint();
  dos_state().ctrl_break = on;
}

std::string GetEnvironment(std::string_view name) {
  const auto& env = config().environment;
  const auto exact = env.find(std::string(name));
  if (exact != env.end()) return exact->second;
  // DOS keeps the names in upper case; a program may ask in any case.
  for (const auto& [key, value] : env) {
    if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) {
      return value;
    }
  }
  return {};
}

}  // namespace pc::dos
