// A printer of the virtual PC on the host (DORV_LPT1, DORV_LPT2): a file (printed bytes
// appended), a printer device (for example /dev/usb/lp0), or "|command", whose standard
// input receives each print job (for example "|lp -d office").
//
// The status the port reports follows what the host says, so that a program sees the
// faults a parallel printer would give it:
//   busy            the device or the pipe takes no more for now, until it is writable,
//                   or the command of the job before is still at work
//   out of paper    the disk is full (a file that cannot grow)
//   off line        the command could not be started or has exited (its job is over),
//                   or no one reads the FIFO any more
//   hardware error  any other write error (a device's I/O error)
// Busy ends when the host can take more. The other faults are reported for
// kRetryAfterUs of the machine's time (the booted machine's clock, virtual in tests)
// after the write that met them; then the port is ready again and the next byte tries
// the host afresh (as does initialising the printer, int 17h function 01h, EndJob): a
// disk that has room again, a FIFO read again, a command that can be started again take
// it, and one that still cannot reports the fault again. A byte that met a fault was not
// taken, so nothing is lost: the program sends it again. A command's job begins with its
// first byte: the command is started then, and its pipe is closed after a form feed or
// when the printer is initialised, so each job reaches a print spooler whole, and after
// the job before it. The command's own output goes to /dev/null, never onto the screen.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "pc/hw/printer.h"

namespace pc::host {

class HostPrinterSink : public PrinterSink {
 public:
  static constexpr uint64_t kRetryAfterUs = 1'000'000;

  HostPrinterSink() = default;
  ~HostPrinterSink() override;
  HostPrinterSink(const HostPrinterSink&) = delete;
  HostPrinterSink& operator=(const HostPrinterSink&) = delete;

  // A file or device is opened (a file created if need be) for appending; a command is
  // only remembered. False with a reason on failure.
  bool Open(const std::string& target, std::string& why);
  void Close();

  uint8_t Status() override;
  bool Print(uint8_t byte) override;
  void EndJob() override;

 private:
  enum class Fault { kNone, kBusy, kNoPaper, kOffLine, kError };
  bool StartJob();
  void FinishJob();
  // True while the command of the job before is still running (it is reaped once done).
  bool PreviousJobRunning();
  void FailWith(int err);
  void Fail(Fault fault);
  void ClearFaultOnceDue();

  std::string command_;  // empty for a file or device
  int fd_ = -1;
  pid_t pid_ = -1;        // the open job's command
  pid_t ended_pid_ = -1;  // the command of the job before, until it has ended
  Fault fault_ = Fault::kNone;
  uint64_t fault_at_us_ = 0;  // when the write that met a fault other than busy was tried
};

}  // namespace pc::host
