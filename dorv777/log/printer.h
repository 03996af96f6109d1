// The parallel printer through the BIOS (int 17h) and the echo of received text.
//
// PrinterStatus: the printer's state from its status byte, tested in this order: ready
//   (not busy, paper, selected, no error), no paper, off line, hardware error, busy.
// PrintChar: sends one byte; PrinterError is set when the BIOS reports a time-out.
// TogglePrinter (Alt-P): switches the echo of received text on or off; only text that
//   arrives from then on is printed, and a page that was started is ejected at the next
//   pass once the echo is off.
// PrintPump: at most one character a pass, and only when the printer reports ready, so
//   it never holds up reception or sending; a character the printer did not take stays
//   in the ring and is tried again. Line ends and page length follow the configuration
//   block (PrinterEndOfLine, PrinterPageLength, 0 for no paging).
// EjectPage: a carriage return and a form feed, unless paging is off.
// EndPrintJob: tells the printer a job is over (BIOS initialise), so that a host print
//   spooler gets each print as one job; sent when the echo is switched off with no form
//   feed to end its page.
//
// The page state (LinesOnPage, PrinterUsed, FormFeedPending) is shared with the log
// print, which ejects a page the echo had started and leaves a fresh one.
#pragma once

#include <cstdint>

namespace dorv {

enum class PrinterState : uint8_t {
  kReady = 0,
  kOffLine = 1,
  kNoPaper = 2,
  kHardwareError = 3,
  kBusy = 4
};

inline constexpr uint8_t kEolCr = 0, kEolLf = 1, kEolCrLf = 2;

struct PrinterOutputState {
  bool PrinterUsed = false;
  bool FormFeedPending = false;
  uint8_t LinesOnPage = 1;
  bool PrinterError = false;
};
PrinterOutputState& printer_output();
void ResetPrinterOutput();

PrinterState PrinterStatus(uint8_t printer);
// The state a BIOS status byte stands for.
PrinterState PrinterStateOf(uint8_t status_byte);
void PrintChar(uint8_t printer, uint8_t byte);
// The configured printer (PrinterPort of the configuration block).
uint8_t ConfiguredPrinter();
void EndPrintJob();

void TogglePrinter();
void PrintPump();
bool EjectPage();

// The line end of PrinterEndOfLine: a carriage return for EolCr and EolCrLf, a line
// feed for EolLf and EolCrLf.
bool EndOfLineHasCr();
bool EndOfLineHasLf();

}  // namespace dorv
