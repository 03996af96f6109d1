// A parallel printer port as the BIOS sees it: a status byte (bit 7 not busy, bit 5 out
// of paper, bit 4 selected, bit 3 I/O error, bit 0 time-out) and a sink for printed
// bytes on the host side. With no sink the port reports a printer that is off line.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr uint8_t kPrnTimeout = 0x01, kPrnIoError = 0x08, kPrnSelected = 0x10,
                         kPrnOutOfPaper = 0x20, kPrnAcknowledge = 0x40, kPrnNotBusy = 0x80;

// Where printed bytes go: a host file or device, or a test capture.
class PrinterSink {
 public:
  virtual ~PrinterSink() = default;
  // The printer's status bits (without the time-out bit).
  virtual uint8_t Status() { return kPrnNotBusy | kPrnSelected; }
  // Prints one byte; false when the printer did not take it (time-out).
  virtual bool Print(uint8_t byte) = 0;
  // The printer was initialised: a print job that is going on is over, and a fault the
  // printer reported is cleared (a host sink tries afresh).
  virtual void EndJob() {}
};

class PrinterPort {
 public:
  void Reset(PrinterSink* sink);
  PrinterSink* sink() const;
  // int 17h function 02h: the status byte.
  uint8_t Status();
  // int 17h function 01h: initialises the printer and returns the status byte.
  uint8_t Initialise();
  // int 17h function 00h: prints and returns the status byte, time-out bit set when the
  // printer did not take the byte.
  uint8_t PrintChar(uint8_t byte);

 private:
  PrinterSink* sink_ = nullptr;
};

}  // namespace pc
