#include "pc/hw/printer.h"

#include "pc/machine/machine.h"

namespace pc {
namespace {

// No printer on the cable: not selected, with the error line low and never ready.
constexpr uint8_t kNoPrinterStatus = kPrnIoError;

}  // namespace

void PrinterPort::Reset(PrinterSink* sink) {
  sink_ = sink;
}
PrinterSink* PrinterPort::sink() const {
  return sink_;
}

uint8_t PrinterPort::Status() {
  if (sink_ == nullptr) return kNoPrinterStatus;
  return static_cast<uint8_t>(sink_->Status() & ~kPrnTimeout);
}

uint8_t PrinterPort::Initialise() {
  if (sink_ != nullptr) sink_->EndJob();
  return Status();
}

uint8_t PrinterPort::PrintChar(uint8_t byte) {
  const uint8_t status = Status();
  // The BIOS waits for the busy line to drop and gives up with the time-out bit; a
  // printer that stays busy (or is not there) never gets the byte.
  if (sink_ == nullptr || !(status & kPrnNotBusy)) {
    return static_cast<uint8_t>(status | kPrnTimeout);
  }
  if (!sink_->Print(byte)) return static_cast<uint8_t>(Status() | kPrnTimeout);
  machine().NoteActivity();
  return Status();
}

}  // namespace pc
