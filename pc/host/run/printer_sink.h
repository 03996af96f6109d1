// A printer of the virtual PC on the host: printed bytes are appended to a file or
// written to a printer device (DORV_LPT1, DORV_LPT2). A device that is busy or fails
// reports a time-out for the byte, as a printer that does not take it.
#pragma once

#include <string>

#include "pc/hw/printer.h"

namespace pc::host {

class FilePrinterSink : public PrinterSink {
 public:
  FilePrinterSink() = default;
  ~FilePrinterSink() override;
  FilePrinterSink(const FilePrinterSink&) = delete;
  FilePrinterSink& operator=(const FilePrinterSink&) = delete;

  // Opens (creating a file if need be) for appending; false with a reason on failure.
  bool Open(const std::string& path, std::string& why);
  void Close();

  uint8_t Status() override;
  bool Print(uint8_t byte) override;

 private:
  int fd_ = -1;
  bool failed_ = false;
};

}  // namespace pc::host
