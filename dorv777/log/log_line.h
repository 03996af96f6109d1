// The station log's line format, the one place that knows it. A line of DORV.LOG is
//   " MM/DD/YY - HHMM to HHMM UTC - MODE  - Call: CALL________ - Op: NAME"
// (positions 1-76 at most): the start date and time in UTC, the end time in UTC, the
// mode word taken at the opening, the other station's call filled with spaces to 12
// characters, and the operator's name, not filled. The log viewer and the log print read
// the lines as plain text.
#pragma once

#include <cstdint>
#include <string_view>

#include "dorv777/station/log_entry.h"
#include "pc/rt/pstring.h"

namespace dorv {

inline constexpr std::size_t kOpenedEntryLength = 20;
inline constexpr std::size_t kLogCallWidth = 12;

// "AMTOR", "ASCII", "RTTY " (Baudot), "CW   ", and five spaces for any other mode.
std::string_view LogModeWordFor(uint8_t tono_mode);

// The opened entry: " MM/DD/YY - HHMM to " from the UTC start (the year's last two
// digits).
pc::rt::PString<kLogEntryLength> OpenedLogEntry(uint16_t year, uint16_t month, uint16_t day,
                                                uint16_t hour, uint16_t minute);

// The whole line: the opened entry, the UTC end time and the rest; cut at 80 characters.
pc::rt::PString<kLogEntryLength> ShutLogEntry(std::string_view opened, uint16_t end_hour,
                                              uint16_t end_minute, std::string_view mode_word,
                                              std::string_view his_call, std::string_view his_name);

}  // namespace dorv
