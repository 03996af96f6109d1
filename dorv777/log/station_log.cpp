#include "dorv777/log/station_log.h"

#include "dorv777/link/tono_commands.h"
#include "dorv777/log/log_line.h"
#include "dorv777/station/contact.h"
#include "dorv777/station/directories.h"
#include "dorv777/station/io_error.h"
#include "dorv777/station/log_entry.h"
#include "dorv777/station/settings.h"
#include "dorv777/station/text.h"
#include "dorv777/station/utc_clock.h"
#include "dorv777/status/status_line.h"
#include "dorv777/ui/answer_mark.h"
#include "dorv777/ui/prompts.h"
#include "pc/rt/dosunit.h"
#include "pc/rt/files.h"
#include "screen/screen.h"

namespace dorv {
namespace {

constexpr char kCtrlZ = 26;
constexpr std::string_view kLineEnd = "\r\n";

pc::rt::PString<255> LogFilePath() {
  pc::rt::PString<255> path = DataDir();
  AppendText(path, kLogFileName);
  return path;
}

// Opens DORV.LOG for writing at its end (over a Ctrl-Z that ends it, as a DOS text
// file is appended to), creating it when it cannot be opened. False with the I/O
// result pending.
bool OpenForAppending(pc::rt::File& file, uint32_t& end) {
  file.Assign(LogFilePath().view());
  file.Reset(1);
  if (pc::rt::IOResult() != 0) file.Rewrite(1);
  if (pc::rt::PeekIOResult() != 0) return false;
  end = file.FileSize();
  if (end > 0) {
    char last = 0;
    file.Seek(end - 1);
    file.BlockRead(&last, 1);
    if (last == kCtrlZ) --end;
  }
  file.Seek(end);
  return pc::rt::PeekIOResult() == 0;
}

void ClearContactFields() {
  ContactState& c = contact();
  c.HisCall.Clear();
  c.HisName.Clear();
  c.HisArqCode.Clear();
  ShowHisCallField();
  ShowHisNameField();
}

void OpenEntry() {
  if (!IsTransmitMode()) return;
  LogEntryState& log = log_entry_state();
  log.LogModeWord = LogModeWordFor(Settings().TonoMode);
  uint16_t year = 0, month = 0, day = 0, weekday = 0, hour = 0, minute = 0, second = 0,
           hundredths = 0;
  pc::rt::GetDate(year, month, day, weekday);
  pc::rt::GetTime(hour, minute, second, hundredths);
  ToUtc(Settings().UtcOffset, hour, year, month, day, weekday);
  log.LogEntry = OpenedLogEntry(year, month, day, hour, minute).view();
  ShowLogField();
}

// Writes the open entry's line; true when it is in DORV.LOG and the entry is shut.
bool ShutEntry() {
  LogEntryState& log = log_entry_state();
  uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
  pc::rt::GetTime(hour, minute, second, hundredths);
  WrapHour(Settings().UtcOffset, hour);
  const ContactState& c = contact();
  const pc::rt::PString<kLogEntryLength> line =
      ShutLogEntry(log.LogEntry.view(), hour, minute, log.LogModeWord.view(), c.HisCall.view(),
                   c.HisName.view());
  if (!AppendLogLine(line.view())) return false;
  log.LogEntry.Clear();
  ShowLogField();
  return true;
}

}  // namespace

bool AppendLogLine(std::string_view line) {
  pc::rt::PString<kLogEntryLength + kLineEnd.size()> record(line);
  AppendText(record, kLineEnd);
  pc::rt::File file;
  uint32_t end = 0;
  if (!OpenForAppending(file, end)) {
    ShowIoError();
    if (file.is_open()) file.Close();
    pc::rt::IOResult();
    return false;
  }
  file.BlockWrite(record.chars, static_cast<uint16_t>(record.size()));
  const uint16_t written = pc::rt::IOResult();
  if (written != 0) {
    // Cut the part that reached the disk back off, so the file ends with a whole line.
    file.Seek(end);
    file.Truncate();
    file.Close();
    pc::rt::IOResult();
    pc::rt::SetIOResult(written);
    ShowIoError();
    return false;
  }
  file.Close();
  return !ShowIoError();
}

void ToggleLogEntry() {
  LogEntryState& log = log_entry_state();
  if (contact().HisCall.empty()) {
    log.LogEntry.Clear();
    screen::ErrorBeep();
    ShowLogField();
    return;
  }
  if (!LogEntryOpen()) {
    OpenEntry();
    return;
  }
  if (ShutEntry()) ClearContactFields();
}

void CloseContact() {
  if (LogEntryOpen()) {
    pc::rt::PString<16> question("Log ");
    AppendText(question, contact().HisCall.view());
    const char answer = AskYesNo(true, false, question.view());
    if (answer == kAnswerEsc) return;
    if (answer == kAnswerYes) {
      if (contact().HisCall.empty()) {
        ToggleLogEntry();  // no call to log: the entry is discarded
      } else if (!ShutEntry()) {
        return;  // not written: keep the entry and the contact for the next try
      }
    } else {
      log_entry_state().LogEntry.Clear();
      ShowLogField();
    }
  }
  ClearContactFields();
}

}  // namespace dorv
