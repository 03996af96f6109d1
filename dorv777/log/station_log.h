// The station log, DORV.LOG in DataDir: one line per contact (format: log_line.h), each
// ended by CR LF, appended at the end.
//
// ToggleLogEntry (Alt-L): with no call known, discards an open entry with the error
//   beep. Otherwise opens an entry in a transmitting mode (date, UTC start and mode
//   taken now), or shuts the open one: the line is appended to DORV.LOG and the contact
//   is cleared.
// CloseContact (Del, and before a CQ or the program's end): with an entry open asks
//   "Log <call>" (Esc changes nothing, Y logs it, N discards it), then clears the call,
//   name and selective-call code.
//
// Nothing is lost when DORV.LOG cannot be written: the error is shown, the entry and
// the contact stay as they were and the next Alt-L tries again. A line is written in one
// piece; a write that fails part-way is cut back off the file.
#pragma once

#include <string_view>

namespace dorv {

inline constexpr std::string_view kLogFileName = "DORV.LOG";

void ToggleLogEntry();
void CloseContact();

// Appends one line and its CR LF to DORV.LOG, creating the file when it is missing.
// Shows a failure with ShowIoError and returns false; the file then holds what it held.
bool AppendLogLine(std::string_view line);

}  // namespace dorv
