// A serial port of the virtual PC on a host tty (a real serial device or a pty): the
// UART's line side (SerialLine) and a host input (HostSource) at once.
//
// Open takes the device for us alone, the three ways Linux serial programs share a port
// (the UUCP lock file, an exclusive flock, then TIOCEXCL), puts it in raw mode and
// keeps its old settings for Close. A refused open changes nothing on the device. While
// open, the device's old settings are also kept where a fatal signal's handler can put
// them back (EmergencyRestorePorts), so no end leaves the port raw or locked.
// Configure sets speed and framing, SetControl DTR and RTS, Modem reads CTS, DSR, RI and
// DCD (a device without modem lines, such as a pty, reads CTS, DSR and DCD as on).
// Received bytes come with their parity and framing errors and breaks (PARMRK).
//
// A device that goes away while open (unplugged, the far end of a pty closed) makes the
// line quiet: nothing more is received, sent bytes are dropped, the modem lines read
// off, and the owner hears of it once through on_gone. From then on the same path is
// looked at once a second, and opened again only when the same device is there
// (line_identity.h): never a pty, a USB adapter only by its stable name or its
// vendor, product and serial number. Opened again, it gets the line's speed, framing,
// DTR and RTS back and the owner hears of it through on_back; a device that cannot
// come back, or another device at the path, is told through on_refused (once for each
// reason) and left alone.
#pragma once

#include <termios.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "pc/host/serial/line_identity.h"
#include "pc/host/serial/parmrk.h"
#include "pc/host/serial/tty_identity.h"
#include "pc/host/serial/uucp_lock.h"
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
  // A device that went away is looked for this often.
  static constexpr uint64_t kReopenIntervalUs = 1'000'000;

  SerialTty() = default;
  ~SerialTty() override;
  SerialTty(const SerialTty&) = delete;
  SerialTty& operator=(const SerialTty&) = delete;

  // Opens the device; on failure returns false and sets why to a short reason, for
  // the user as it stands ("does not exist", "not a tty", "locked by another program",
  // "locked by minicom (process 1234)", "permission denied"; the runner adds what to do).
  bool Open(const std::string& path, std::string& why);
  // Where the UUCP lock file goes: the system's lock directory unless told otherwise;
  // "" for no lock file.
  void set_lock_directory(std::string directory) { lock_directory_ = std::move(directory); }
  // Where the device's identity is read: the system's sysfs and by-id directory unless
  // told otherwise.
  void set_identity_places(IdentityPlaces places) { places_ = std::move(places); }
  // Gives the device back with its old settings. Also done by the destructor.
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // Called once when the device goes away, with a short reason.
  std::function<void(const std::string& path, const std::string& why)> on_gone;
  // Called when a device that went away is open again.
  std::function<void(const std::string& path)> on_back;
  // Called when the device that went away will not be opened again, or what is at its
  // path is not that device, with why.
  std::function<void(const std::string& path, const std::string& why)> on_refused;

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
  bool TakesAllWhenWoken() const override { return true; }

  const std::string& path() const { return path_; }
  bool gone() const { return gone_; }
  // Gone, and not looked for any more (a pty, a device with nothing to tell it by).
  bool gone_for_good() const { return gone_for_good_; }
  const LineIdentity& identity() const { return identity_; }
  bool has_modem_lines() const { return has_modem_lines_; }
  const LineSettings& settings() const { return settings_; }

 private:
  bool OpenDevice(std::string& why);
  void TryReopen(uint64_t now_us);
  // waited: poll's revents for the device as the idle wait saw them, or kAskHost.
  static constexpr int kAskHost = -1;
  void ReadAvailable(int waited);
  void FlushTx();
  void Gone(const std::string& why);
  void Refuse(const std::string& why);
  void ClassifyError(RxByte& byte);

  int fd_ = -1;
  std::string path_;
  std::string lock_directory_ = SystemLockDirectory();
  UucpLock uucp_lock_;
  int emergency_slot_ = -1;
  bool gone_ = false;
  bool gone_for_good_ = false;
  IdentityPlaces places_;
  LineIdentity identity_;
  std::string last_refusal_;     // told already, for the device at the path now
  uint64_t next_reopen_us_ = 0;  // 0: set at the next pump
  bool dtr_ = false;
  bool rts_ = false;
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
  // The last read stopped with the queue full, perhaps with bytes left on the device:
  // the next pump asks the host, since the wait tells only of bytes that come later.
  bool left_on_device_ = false;
};

// The reason an open failed, in the words the user sees, from an errno value.
std::string OpenFailureReason(int error_number);

// Puts every open port's old settings back, clears its exclusive flag and removes its
// lock file: what a fatal signal's handler does. Async-signal-safe.
void EmergencyRestorePorts();

}  // namespace pc::host
