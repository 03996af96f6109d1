/*
 * Builds a log line in two steps: the opened entry comes first, and its text is later handed back
 * as the beginning of the finished line, to which the end time, mode, call and name are added.
 */
#include "dorv777/log/log_line.h"

#include "dorv777/link/tono_commands.h"
#include "dorv777/station/text.h"
#include "dorv777/station/utc_clock.h"

namespace dorv {

// All the words, the blank one included, are five characters long, which keeps the columns after
// the mode in place.
std::string_view LogModeWordFor(uint8_t tono_mode) {
  switch (tono_mode) {
    case kAmtor:
      return "AMTOR";
    case kAscii:
      return "ASCII";
    case kBaudot:
      return "RTTY ";
    case kCw:
      return "CW   ";
    default:
      return "     ";
  }
}

pc::rt::PString<kLogEntryLength> OpenedLogEntry(uint16_t year, uint16_t month, uint16_t day,
                                                uint16_t hour, uint16_t minute) {
  // The pieces add up to kOpenedEntryLength: 1 + 8 for the date + 3 + 4 for the time + 4 = 20.
  pc::rt::PString<kLogEntryLength> entry(" ");
  AppendText(entry, TwoDigits(month).view());
  AppendText(entry, "/");
  AppendText(entry, TwoDigits(day).view());
  AppendText(entry, "/");
  AppendText(entry, TwoDigits(static_cast<uint16_t>(year % 100)).view());
  AppendText(entry, " - ");
  AppendText(entry, TwoDigits(hour).view());
  AppendText(entry, TwoDigits(minute).view());
  AppendText(entry, " to ");
  return entry;
}

pc::rt::PString<kLogEntryLength> ShutLogEntry(std::string_view opened, uint16_t end_hour,
                                              uint16_t end_minute, std::string_view mode_word,
                                              std::string_view his_call,
                                              std::string_view his_name) {
  pc::rt::PString<kLogEntryLength> line(opened);
  AppendText(line, TwoDigits(end_hour).view());
  AppendText(line, TwoDigits(end_minute).view());
  AppendText(line, " UTC - ");
  AppendText(line, mode_word);
  AppendText(line, " - Call: ");
  AppendText(line, his_call);
  // A call of 5 characters gets 7 spaces; one of 12 or more gets none and is not cut, so a longer
  // one moves the name to the right.
  for (std::size_t i = his_call.size(); i < kLogCallWidth; ++i) line.Append(' ');
  AppendText(line, " - Op: ");
  AppendText(line, his_name);
  return line;
}

}  // namespace dorv
