// A serial port of the virtual PC on a host tty (a real serial device or a pty): the
// UART's line side (SerialLine) and a host input (HostSource) at once.
//
// Open takes the device for us alone (TIOCEXCL and an exclusive flock, as serial
// terminal programs do), puts it in raw mode and keeps its old settings for Close.
// Configure sets speed and framing, SetControl DTR and RTS, Modem reads CTS, DSR, RI and
// DCD (a device without modem lines, such as a pty, reads CTS, DSR and DCD as on).
// Received bytes come with their parity and framing errors and breaks (PARMRK).
//
// A device that goes away while open (unplugged, the far end of a pty closed) makes the
// line quiet: nothing more is received, sent bytes are dropped, the modem lines read
// off, and the owner hears of it once through the report callback.
#pragma once

#include <termios.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "pc/host/serial/parmrk.h"
#include "pc/hw/serial_line.h"
#include "pc/machine/machine.h"

namespace pc::host {

class SerialTty : public SerialLine, public HostSource {
 public:
  // While the program reads the modem lines, the idle wait looks at them this often
  // (the host cannot wake a poll() for a modem line change).
  static constexpr uint64_t kModemPollUs = 2'000;
  // Received bytes are held up to this many; beyond it the device is left to buffer.
  static constexpr size_t kRxQueueLimit = 4096;
  static constexpr size_t kTxQueueLimit = 4096;

  SerialTty() = default;
  ~SerialTty() override;
  SerialTty(const SerialTty&) = delete;
  SerialTty& operator=(const SerialTty&) = delete;

  // Opens the device; on failure returns false and sets why to a short reason
  // ("does not exist", "permission denied", "locked by another program", "not a tty").
  bool Open(const std::string& path, std::string& why);
  // Gives the device back with its old settings. Also done by the destructor.
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // Called once when the device goes away, with a short reason.
  std::function<void(const std::string& path, const std::string& why)> on_gone;

  // SerialLine.
  void Configure(const LineSettings& settings) override;
  void SetControl(bool dtr, bool rts) override;
  ModemLines Modem() const override;
  bool Receive(uint64_t now_us, RxByte& out) override;
  void Transmit(uint64_t now_us, uint8_t byte) override;
  uint64_t NextEventUs() const override;

  // HostSource.
  int PollFd() const override;
  void Pump(uint64_t now_us) override;
  uint64_t WakeLimitUs() const override;

  const std::string& path() const { return path_; }
  bool gone() const { return gone_; }
  bool has_modem_lines() const { return has_modem_lines_; }
  const LineSettings& settings() const { return settings_; }

 private:
  void ReadAvailable();
  void FlushTx();
  void Gone(const std::string& why);
  void ClassifyError(RxByte& byte);

  int fd_ = -1;
  std::string path_;
  bool gone_ = false;
  bool has_saved_termios_ = false;
  struct termios saved_termios_ {};
  LineSettings settings_{};
  bool has_modem_lines_ = true;
  ParmrkDecoder parmrk_;
  std::deque<RxByte> rx_;
  std::deque<uint8_t> tx_;
  // Error counts of the driver (TIOCGICOUNT), to tell parity from framing errors.
  bool has_icount_ = false;
  int icount_frame_ = 0;
  int icount_parity_ = 0;
  // Modem line reads since the last pump, and when the program last read them.
  mutable int modem_reads_ = 0;
  uint64_t last_modem_read_us_ = 0;
  uint64_t last_pump_us_ = 0;
  bool modem_read_ever_ = false;
};

// The reason an open failed, in the words the user sees, from an errno value.
std::string OpenFailureReason(int error_number);

}  // namespace pc::host
