#include "dorv777/log/printer.h"

#include "dorv777/link/serial_port.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/printer_switch.h"
#include "dorv777/status/status_line.h"
#include "dorv777/traffic/receive_window.h"
#include "pc/bios/bios.h"

namespace dorv {
namespace {

constexpr uint8_t kBiosPrint = 0x00, kBiosInitialise = 0x01, kBiosStatus = 0x02;
constexpr uint8_t kTimeoutBit = 0x01, kErrorBit = 0x08, kSelectedBit = 0x10, kPaperOutBit = 0x20,
                  kNotBusyBit = 0x80;
constexpr uint8_t kReadyMask = kNotBusyBit | kPaperOutBit | kSelectedBit | kErrorBit;
constexpr uint8_t kReadyBits = kNotBusyBit | kSelectedBit;

constexpr uint8_t kCarriageReturn = 13, kLineFeed = 10, kFormFeed = 12;

PrinterOutputState state;

uint8_t BiosPrinter(uint8_t function, uint8_t printer, uint8_t byte = 0) {
  pc::Regs r;
  r.ax = static_cast<uint16_t>(function << 8 | byte);
  r.dx = static_cast<uint16_t>(printer - 1);
  pc::bios::Int17(r);
  return r.ah();
}

// Sends one byte of the echo; false when the printer did not take it.
bool Send(uint8_t byte) {
  PrintChar(ConfiguredPrinter(), byte);
  return !state.PrinterError;
}

}  // namespace

PrinterOutputState& printer_output() {
  return state;
}
void ResetPrinterOutput() {
  state = {};
}

PrinterState PrinterStateOf(uint8_t status) {
  if ((status & kReadyMask) == kReadyBits) return PrinterState::kReady;
  if (status & kPaperOutBit) return PrinterState::kNoPaper;
  if (!(status & kSelectedBit)) return PrinterState::kOffLine;
  if (status & kErrorBit) return PrinterState::kHardwareError;
  return PrinterState::kBusy;
}

PrinterState PrinterStatus(uint8_t printer) {
  return PrinterStateOf(BiosPrinter(kBiosStatus, printer));
}

void PrintChar(uint8_t printer, uint8_t byte) {
  state.PrinterError = (BiosPrinter(kBiosPrint, printer, byte) & kTimeoutBit) != 0;
}

uint8_t ConfiguredPrinter() {
  return Cfg().PrinterPort;
}

void EndPrintJob() {
  BiosPrinter(kBiosInitialise, ConfiguredPrinter());
}

bool EndOfLineHasCr() {
  return Cfg().PrinterEndOfLine == kEolCr || Cfg().PrinterEndOfLine == kEolCrLf;
}
bool EndOfLineHasLf() {
  return Cfg().PrinterEndOfLine == kEolLf || Cfg().PrinterEndOfLine == kEolCrLf;
}

void TogglePrinter() {
  PrinterOn() = !PrinterOn();
  PrintPointer() = serial_port().RxHead;
  if (PrinterOn()) {
    // A fresh start for the printer: a fault it reported before is cleared.
    EndPrintJob();
    state.PrinterUsed = false;
  } else if (state.PrinterUsed) {
    state.FormFeedPending = true;
  }
  ShowPrinterField();
}

bool EjectPage() {
  state.FormFeedPending = false;
  if (!PrinterOn()) state.PrinterUsed = false;
  if (Cfg().PrinterPageLength == 0) {
    // No form feed ends the page: tell the printer the echo's job is over.
    if (!PrinterOn()) EndPrintJob();
    return true;
  }
  if (!Send(kCarriageReturn)) return false;
  if (!Send(kFormFeed)) return false;
  state.LinesOnPage = 1;
  return true;
}

void PrintPump() {
  if (PrinterStatus(ConfiguredPrinter()) != PrinterState::kReady) return;
  if (state.FormFeedPending) {
    EjectPage();
    return;
  }
  if (!PrinterOn()) return;
  uint16_t& pointer = PrintPointer();
  if (pointer == serial_port().RxHead) return;
  state.PrinterUsed = true;
  const auto c = static_cast<uint8_t>(RingChar(pointer));
  if (c == kLineFeed) {
    const uint8_t page_length = Cfg().PrinterPageLength;
    if (page_length != 0 && state.LinesOnPage == page_length) {
      // The form feed takes the place of the line end.
      if (!EjectPage()) return;
    } else {
      // The line is counted once its end is out: a line end tried again after a
      // time-out does not count twice.
      if (EndOfLineHasCr() && !Send(kCarriageReturn)) return;
      if (EndOfLineHasLf() && !Send(kLineFeed)) return;
      ++state.LinesOnPage;
    }
  } else if (!Send(c)) {
    return;
  }
  pointer = RingNext(pointer);
}

}  // namespace dorv
