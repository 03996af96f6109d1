#include "dorv777/log/log_print.h"

#include <algorithm>
#include <string_view>

#include "dorv777/log/press_any_key.h"
#include "dorv777/log/printer.h"
#include "dorv777/log/station_log.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/directories.h"
#include "dorv777/station/io_error.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/printer_switch.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/settings.h"
#include "dorv777/station/text.h"
#include "dorv777/station/utc_clock.h"
#include "dorv777/traffic/receive_window.h"
#include "dorv777/traffic/type_ahead.h"
#include "dorv777/ui/answer_mark.h"
#include "dorv777/ui/prompts.h"
#include "pc/rt/console.h"
#include "pc/rt/dosunit.h"
#include "pc/rt/files.h"
#include "screen/screen.h"

namespace dorv {
namespace {

// The box: screen columns 27-53, rows 19-21; its message line is its second row.
constexpr uint8_t kBoxLeft = 27, kBoxTop = 19, kBoxRight = 53, kBoxBottom = 21;
constexpr uint8_t kBoxWidth = kBoxRight - kBoxLeft + 1;
constexpr uint8_t kBoxHeight = kBoxBottom - kBoxTop + 1;
constexpr uint8_t kMessageRowInBox = 2;
constexpr uint8_t kMessageFirst = 3, kMessageLast = 25, kMessageCentre = 14;

constexpr std::string_view kPressToHalt = "Press Any Key to Halt";
constexpr std::string_view kHalted = "PRINTING HALTED";
constexpr std::size_t kHeadingWidth = 68;
constexpr std::size_t kHeadingLineLength = 85;

constexpr uint8_t kCarriageReturn = 13, kLineFeed = 10, kFormFeed = 12;

struct LogPrintJob {
  bool stop = false;
  uint16_t page = 1;
  pc::rt::PString<kHeadingLineLength> heading;
};

void BoxMessage(std::string_view text) {
  pc::rt::GotoXY(kMessageFirst, kMessageRowInBox);
  pc::rt::Write(std::string_view(screen::RepeatChar(' ', kMessageLast - kMessageFirst + 1)));
  pc::rt::GotoXY(static_cast<uint8_t>(kMessageCentre - text.size() / 2), kMessageRowInBox);
  pc::rt::Write(text);
}

// The halt question with a message; true when the user chose to terminate.
bool HaltQuestion(std::string_view message) {
  screen::FlushKeyboard();
  if (message != kHalted) screen::ErrorBeep();
  BoxMessage(message);
  const bool stop = AskYesNo(false, false, "Terminate Log Printing") == kAnswerYes;
  if (!stop) BoxMessage(kPressToHalt);
  return stop;
}

// A key waiting or a mouse button let go.
bool HaltAsked() {
  if (pc::rt::KeyPressed()) return true;
  return MouseActivity() && mouse_state().ButtonEvent != 0;
}

// One check of the printer: true when it is ready. A fault asks the halt question.
bool CheckPrinter(LogPrintJob& job) {
  switch (PrinterStatus(ConfiguredPrinter())) {
    case PrinterState::kReady:
      job.stop = false;
      return true;
    case PrinterState::kBusy:
      job.stop = false;
      return false;
    case PrinterState::kOffLine:
      job.stop = HaltQuestion("PRINTER OFF LINE");
      return false;
    case PrinterState::kNoPaper:
      job.stop = HaltQuestion("NO PRINTER PAPER");
      return false;
    case PrinterState::kHardwareError:
      job.stop = HaltQuestion("PRINTER HARDWARE ERROR");
      return false;
  }
  return false;
}

void PumpReceiveAndSend() {
  ShowReceivedChar();
  PumpTransmit();
  ShowClock(false);
}

// Until the printer is ready or the print is stopped. Reception and sending go on
// meanwhile, and a key or a button may stop the print, so a printer that stays busy
// never holds the program up.
bool WaitForPrinter(LogPrintJob& job) {
  for (;;) {
    if (CheckPrinter(job)) return true;
    if (job.stop) return false;
    PumpReceiveAndSend();
    if (HaltAsked() && HaltQuestion(kHalted)) {
      job.stop = true;
      return false;
    }
  }
}

// Sends a byte once the printer is ready; one the printer did not take (a time-out) is
// sent again. False when the print was stopped.
bool Send(LogPrintJob& job, uint8_t byte) {
  do {
    if (!WaitForPrinter(job)) return false;
    PrintChar(ConfiguredPrinter(), byte);
  } while (printer_output().PrinterError);
  return true;
}

bool SendLineEnd(LogPrintJob& job) {
  if (EndOfLineHasCr() && !Send(job, kCarriageReturn)) return false;
  if (EndOfLineHasLf() && !Send(job, kLineFeed)) return false;
  return true;
}

bool EjectLogPage(LogPrintJob& job) {
  if (!Send(job, kCarriageReturn) || !Send(job, kFormFeed)) return false;
  printer_output().LinesOnPage = 1;
  ++job.page;
  return true;
}

void BuildHeading(LogPrintJob& job) {
  uint16_t year = 0, month = 0, day = 0, weekday = 0, hour = 0, minute = 0, second = 0,
           hundredths = 0;
  pc::rt::GetDate(year, month, day, weekday);
  pc::rt::GetTime(hour, minute, second, hundredths);
  ToUtc(Settings().UtcOffset, hour, year, month, day, weekday);
  pc::rt::PString<kHeadingLineLength>& h = job.heading;
  h = "STATION LOG FOR ";
  AppendText(h, Settings().StationCall.view());
  AppendText(h, " - Printed on ");
  AppendText(h, TwoDigits(month).view());
  AppendText(h, "/");
  AppendText(h, TwoDigits(day).view());
  AppendText(h, "/");
  AppendText(h, TwoDigits(year).view());
  AppendText(h, " at ");
  AppendText(h, TwoDigits(hour).view());
  AppendText(h, TwoDigits(minute).view());
  AppendText(h, " UTC");
}

bool PrintHeading(LogPrintJob& job) {
  pc::rt::PString<kHeadingLineLength> line = job.heading;
  while (line.size() < kHeadingWidth) line.Append(' ');
  AppendText(line, "Page ");
  AppendText(line, TwoDigits(job.page).view());
  for (int i = 0; i < 2; ++i) {
    if (EndOfLineHasCr()) line.Append(static_cast<char>(kCarriageReturn));
    if (EndOfLineHasLf()) line.Append(static_cast<char>(kLineFeed));
  }
  for (char c : line.view()) {
    ShowClock(false);
    if (HaltAsked() && HaltQuestion(kHalted)) return false;
    if (!Send(job, static_cast<uint8_t>(c))) return false;
  }
  printer_output().LinesOnPage = static_cast<uint8_t>(printer_output().LinesOnPage + 2);
  return true;
}

// Steps through the open file; returns when it is printed or the print stopped.
void PrintLogFile(LogPrintJob& job, pc::rt::Text& file) {
  PrinterOutputState& out = printer_output();
  const uint8_t page_length = Cfg().PrinterPageLength;
  if (out.PrinterUsed && page_length != 0 && !EjectLogPage(job)) return;
  out.PrinterUsed = false;
  out.FormFeedPending = false;
  out.LinesOnPage = 1;
  job.page = 1;
  BuildHeading(job);
  if (!PrintHeading(job)) return;
  while (!file.Eof()) {
    if (ShowIoError()) return;  // the file could not be read on
    if (HaltAsked() && HaltQuestion(kHalted)) return;
    PumpReceiveAndSend();
    if (!CheckPrinter(job)) {
      if (job.stop) return;
      continue;
    }
    const auto c = static_cast<uint8_t>(file.ReadChar());
    if (ShowIoError()) return;
    if (c == kLineFeed) {
      if (page_length != 0 && out.LinesOnPage == page_length) {
        if (!EjectLogPage(job) || !PrintHeading(job)) return;
      } else {
        if (!SendLineEnd(job)) return;
        ++out.LinesOnPage;
      }
    } else if (!Send(job, c)) {
      return;
    }
    out.PrinterUsed = true;
  }
  if (out.PrinterUsed && page_length != 0 && !EjectLogPage(job)) return;
  out.PrinterUsed = false;
}

}  // namespace

void PrintLog() {
  LogPrintJob job;
  LogPrinting() = true;
  screen::PushCursor(screen::CursorCode::kHidden);
  screen::PushWindow(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  screen::PushColour(Cfg().MenuForeground, Cfg().SubMenuBackground);
  screen::SaveRegion(1, 1, kBoxWidth, kBoxHeight);
  screen::DrawFrame(1, 1, kBoxWidth, kBoxHeight);
  pc::rt::GotoXY(3, 1);
  pc::rt::Write(" PRINT LOG ");
  BoxMessage(kPressToHalt);

  pc::rt::Text file;
  if (WaitForPrinter(job)) {
    pc::rt::PString<255> path = DataDir();
    AppendText(path, kLogFileName);
    file.Assign(path.view());
    file.Reset();
    if (pc::rt::IOResult() != 0) {
      screen::ErrorBeep();
      BoxMessage("Unable to open DORV.LOG");
      PressAnyKeyToExit();
    } else {
      PrintLogFile(job, file);
    }
  }

  if (file.is_open()) file.Close();
  pc::rt::IOResult();
  // With no form feed to end it, the print job ends here unless the echo goes on.
  if (Cfg().PrinterPageLength == 0 && !PrinterOn()) EndPrintJob();
  LogPrinting() = false;
  screen::RestoreRegion();
  screen::PopColour();
  screen::PopWindow();
  screen::PopCursor();
}

}  // namespace dorv
