#include "pc/host/run/printer_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "pc/host/serial/serial_tty.h"

namespace pc::host {

FilePrinterSink::~FilePrinterSink() { Close(); }

bool FilePrinterSink::Open(const std::string& path, std::string& why) {
  Close();
  // Non-blocking, so that a printer device that is off line never stalls the program.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC,
                        0644);
  if (fd < 0) {
    why = errno == ENOENT ? "directory does not exist" : OpenFailureReason(errno);
    return false;
  }
  fd_ = fd;
  failed_ = false;
  return true;
}

void FilePrinterSink::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

uint8_t FilePrinterSink::Status() {
  if (fd_ < 0 || failed_) return kPrnIoError;  // off line: neither selected nor ready
  return kPrnNotBusy | kPrnSelected;
}

bool FilePrinterSink::Print(uint8_t byte) {
  if (fd_ < 0) return false;
  for (;;) {
    const ssize_t n = ::write(fd_, &byte, 1);
    if (n == 1) {
      failed_ = false;
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    // Busy (EAGAIN) is a time-out for this byte; anything else leaves the printer in error.
    if (!(n < 0 && errno == EAGAIN)) failed_ = true;
    return false;
  }
}

}  // namespace pc::host
