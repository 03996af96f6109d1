// The station log's open entry: the text of a contact whose start has been taken but
// whose line is not yet written (LogEntry, empty while no entry is open), and the mode
// word taken when it was opened. It lives here, below the status line, because the
// status line and the Log menu show whether an entry is open; the log itself opens,
// shuts and writes it.
#pragma once

#include "pc/rt/pstring.h"

namespace dorv {

inline constexpr std::size_t kLogEntryLength = 80;
inline constexpr std::size_t kLogModeWordLength = 5;

struct LogEntryState {
  pc::rt::PString<kLogEntryLength> LogEntry;
  pc::rt::PString<kLogModeWordLength> LogModeWord;
};
LogEntryState& log_entry_state();
void ResetLogEntry();

inline bool LogEntryOpen() {
  return !log_entry_state().LogEntry.empty();
}

}  // namespace dorv
