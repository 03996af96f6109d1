#include "pc/host/serial/serial_tty.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

namespace pc::host {
namespace {

// A program that stopped reading the modem lines this long ago no longer needs them
// looked at while idle.
constexpr uint64_t kModemInterestUs = 250'000;

struct SpeedCode {
  uint32_t baud;
  speed_t code;
};
constexpr SpeedCode kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// The fastest speed the host knows that is not faster than baud (the UART's divisors
// give speeds such as 1200 exactly; odd ones round down).
speed_t SpeedCodeFor(uint32_t baud) {
  speed_t code = kSpeeds[0].code;
  for (const SpeedCode& s : kSpeeds) {
    if (s.baud <= baud) code = s.code;
  }
  return code;
}

bool IsNoModemLinesError(int e) {
  return e == ENOTTY || e == EINVAL;
}

bool IsGoneError(int e) {
  return e == EIO || e == ENXIO || e == EBADF || e == ENODEV;
}

// What a fatal signal's handler needs to give an open port back, in fixed storage.
struct EmergencyPort {
  volatile sig_atomic_t fd = -1;
  struct termios saved {};
  char lock_path[256] = {};
};
constexpr int kEmergencyPorts = 8;
EmergencyPort g_ports[kEmergencyPorts];

int KeepForEmergency(int fd, const struct termios& saved, const std::string& lock_path) {
  for (int i = 0; i < kEmergencyPorts; ++i) {
    EmergencyPort& port = g_ports[i];
    if (port.fd >= 0) continue;
    port.saved = saved;
    port.lock_path[0] = '\0';
    if (lock_path.size() < sizeof port.lock_path) {
      std::memcpy(port.lock_path, lock_path.c_str(), lock_path.size() + 1);
    }
    port.fd = fd;
    return i;
  }
  return -1;
}

}  // namespace

void EmergencyRestorePorts() {
  for (EmergencyPort& port : g_ports) {
    const int fd = port.fd;
    if (fd < 0) continue;
    ::tcsetattr(fd, TCSANOW, &port.saved);
    ::ioctl(fd, TIOCNXCL);
    if (port.lock_path[0] != '\0') ::unlink(port.lock_path);
    port.fd = -1;
  }
}

std::string OpenFailureReason(int error_number) {
  switch (error_number) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return "does not exist";
    case EACCES:
    case EPERM:
    case EROFS:
      return "permission denied";
    case EBUSY:
    case EWOULDBLOCK:
      return "locked by another program";
    case ENOTTY:
    case EISDIR:
      return "not a tty";
    default:
      break;
  }
  std::string text = std::strerror(error_number);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] + 32);
  return text;
}

SerialTty::~SerialTty() {
  Close();
}

bool SerialTty::Open(const std::string& path, std::string& why) {
  Close();
  path_ = path;
  gone_ = false;
  gone_for_good_ = false;
  last_refusal_.clear();
  next_reopen_us_ = 0;
  if (!OpenDevice(why)) return false;
  struct stat st {};
  identity_ = ::fstat(fd_, &st) == 0 ? IdentifyTty(st.st_rdev, places_) : LineIdentity{};
  return true;
}

bool SerialTty::OpenDevice(std::string& why) {
  // The lock file first, as the other serial programs look at it before they open.
  if (!uucp_lock_.Take(lock_directory_, path_, why)) return false;
  const auto refuse = [&](int fd, std::string reason) {
    if (fd >= 0) ::close(fd);
    uucp_lock_.Release();
    why = std::move(reason);
    return false;
  };
  const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    return refuse(-1, OpenFailureReason(e));
  }
  if (!::isatty(fd)) return refuse(fd, "not a tty");
  // The flock is what serial programs check among themselves; a refused one leaves the
  // device as the program that holds it set it (its exclusive flag above all).
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    return refuse(fd, OpenFailureReason(e == EWOULDBLOCK ? EBUSY : e));
  }
  struct termios t {};
  if (::tcgetattr(fd, &t) != 0) return refuse(fd, OpenFailureReason(errno));
  // TIOCEXCL keeps every other opener out (except the superuser).
  ::ioctl(fd, TIOCEXCL);
  saved_termios_ = t;
  has_saved_termios_ = true;
  emergency_slot_ = KeepForEmergency(fd, saved_termios_, uucp_lock_.path());
  ::cfmakeraw(&t);
  // Line errors come marked in the data (PARMRK); nothing is stripped or translated;
  // the modem lines do not gate reading; flow control is the program's (CTS polling).
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF | IXANY | INPCK);
  t.c_iflag |= PARMRK;
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  // VMIN 1 makes a read of an empty tty fail with EAGAIN, so that a read of 0 means
  // the device hung up.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  ::tcsetattr(fd, TCSANOW, &t);
  fd_ = fd;
  FdReplaced();

  int lines = 0;
  has_modem_lines_ = !(::ioctl(fd_, TIOCMGET, &lines) != 0 && IsNoModemLinesError(errno));
  struct serial_icounter_struct counts {};
  has_icount_ = ::ioctl(fd_, TIOCGICOUNT, &counts) == 0;
  icount_frame_ = counts.frame;
  icount_parity_ = counts.parity;
  parmrk_ = {};
  rx_.clear();
  tx_.clear();
  return true;
}

void SerialTty::Close() {
  if (fd_ < 0) return;
  if (emergency_slot_ >= 0) g_ports[emergency_slot_].fd = -1;
  emergency_slot_ = -1;
  if (has_saved_termios_) ::tcsetattr(fd_, TCSANOW, &saved_termios_);
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
  FdReplaced();
  has_saved_termios_ = false;
  uucp_lock_.Release();
}

void SerialTty::TryReopen(uint64_t now_us) {
  if (next_reopen_us_ == 0) next_reopen_us_ = now_us + kReopenIntervalUs;
  if (now_us < next_reopen_us_) return;
  next_reopen_us_ = now_us + kReopenIntervalUs;
  // Who is at the path is asked before it is opened: opening a tty already raises its
  // DTR and RTS, which is not ours to do to another device.
  struct stat there {};
  if (::stat(path_.c_str(), &there) != 0) {
    last_refusal_.clear();  // nothing there: whatever comes next is told afresh
    return;
  }
  std::string why;
  if (!S_ISCHR(there.st_mode)) return Refuse("not a tty there");
  if (!SameDevice(identity_, IdentifyTty(there.st_rdev, places_), why)) return Refuse(why);
  if (!OpenDevice(why)) return;
  struct stat opened {};
  if (::fstat(fd_, &opened) != 0 || opened.st_rdev != there.st_rdev) {
    Close();  // the path changed under us: looked at again next time
    return;
  }
  last_refusal_.clear();
  gone_ = false;
  next_reopen_us_ = 0;
  Configure(settings_);
  SetControl(dtr_, rts_);
  if (on_back) on_back(path_);
}

void SerialTty::Gone(const std::string& why) {
  if (gone_) return;
  gone_ = true;
  Close();
  tx_.clear();
  if (on_gone) on_gone(path_, why);
  std::string never;
  if (!MayComeBack(identity_, never)) {
    gone_for_good_ = true;
    if (on_refused) on_refused(path_, never);
  }
}

void SerialTty::Refuse(const std::string& why) {
  if (why == last_refusal_) return;
  last_refusal_ = why;
  if (on_refused) on_refused(path_, why);
}

void SerialTty::Configure(const LineSettings& settings) {
  settings_ = settings;
  if (fd_ < 0) return;
  struct termios t {};
  if (::tcgetattr(fd_, &t) != 0) return;
  if (settings.baud != 0) {
    // A divisor of 0 gives no speed; B0 would drop DTR, so the old speed stays.
    ::cfsetispeed(&t, SpeedCodeFor(settings.baud));
    ::cfsetospeed(&t, SpeedCodeFor(settings.baud));
  }
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  switch (settings.data_bits) {
    case 5:
      t.c_cflag |= CS5;
      break;
    case 6:
      t.c_cflag |= CS6;
      break;
    case 7:
      t.c_cflag |= CS7;
      break;
    default:
      t.c_cflag |= CS8;
      break;
  }
  switch (settings.parity) {
    case Parity::kNone:
      break;
    case Parity::kOdd:
      t.c_cflag |= PARENB | PARODD;
      break;
    case Parity::kEven:
      t.c_cflag |= PARENB;
      break;
    case Parity::kMark:
      t.c_cflag |= PARENB | CMSPAR | PARODD;
      break;
    case Parity::kSpace:
      t.c_cflag |= PARENB | CMSPAR;
      break;
  }
  if (settings.parity == Parity::kNone) {
    t.c_iflag &= ~static_cast<tcflag_t>(INPCK);
  } else {
    t.c_iflag |= INPCK;
  }
  if (settings.stop_bits >= 2) t.c_cflag |= CSTOPB;
  ::tcsetattr(fd_, TCSANOW, &t);
}

void SerialTty::SetControl(bool dtr, bool rts) {
  dtr_ = dtr;
  rts_ = rts;
  if (fd_ < 0) return;
  int on = 0, off = 0;
  (dtr ? on : off) |= TIOCM_DTR;
  (rts ? on : off) |= TIOCM_RTS;
  for (auto [request, bits] : {std::pair{TIOCMBIS, on}, std::pair{TIOCMBIC, off}}) {
    if (bits == 0) continue;
    if (::ioctl(fd_, request, &bits) != 0 && IsGoneError(errno)) {
      Gone("device went away");
      return;
    }
  }
}

ModemLines SerialTty::Modem() const {
  ++modem_reads_;
  if (fd_ < 0) return {};
  if (!has_modem_lines_) return {true, true, false, true};
  int lines = 0;
  if (::ioctl(fd_, TIOCMGET, &lines) != 0) {
    // A device going away is noticed at the next pump; until then the lines are off.
    return IsNoModemLinesError(errno) ? ModemLines{true, true, false, true} : ModemLines{};
  }
  return {(lines & TIOCM_CTS) != 0, (lines & TIOCM_DSR) != 0, (lines & TIOCM_RI) != 0,
          (lines & TIOCM_CD) != 0};
}

bool SerialTty::Receive(uint64_t now_us, RxByte& out) {
  (void)now_us;
  if (rx_.empty()) return false;
  out = rx_.front();
  rx_.pop_front();
  return true;
}

void SerialTty::Transmit(uint64_t now_us, uint8_t byte) {
  (void)now_us;
  if (fd_ < 0) return;  // not there or gone: the byte is lost, as on a cut line
  if (tx_.size() < kTxQueueLimit) tx_.push_back(byte);
  FlushTx();
}

void SerialTty::FlushTx() {
  while (fd_ >= 0 && !tx_.empty()) {
    uint8_t chunk[256];
    size_t n = 0;
    for (auto it = tx_.begin(); it != tx_.end() && n < sizeof chunk; ++it) chunk[n++] = *it;
    const ssize_t done = ::write(fd_, chunk, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) return;  // the device's buffer is full: later
      Gone("device went away");
      return;
    }
    tx_.erase(tx_.begin(), tx_.begin() + done);
  }
}

uint64_t SerialTty::NextEventUs() const {
  return rx_.empty() ? kNever : 0;
}

int SerialTty::PollFd() const {
  return rx_.size() < kRxQueueLimit ? fd_ : -1;
}

uint64_t SerialTty::WakeLimitUs() const {
  if (gone_for_good_) return kNever;
  if (gone_) {
    if (next_reopen_us_ == 0) return 1;
    return next_reopen_us_ > last_pump_us_ ? next_reopen_us_ - last_pump_us_ : 1;
  }
  if (fd_ < 0 || !has_modem_lines_ || !modem_read_ever_) return kNever;
  return last_pump_us_ - last_modem_read_us_ < kModemInterestUs ? kModemPollUs : kNever;
}

void SerialTty::Pump(uint64_t now_us) {
  last_pump_us_ = now_us;
  // What the wait saw holds for this pump only.
  short waited = 0;
  const bool from_wait = TakeWaitResult(waited);
  if (modem_reads_ > 0) {
    modem_reads_ = 0;
    modem_read_ever_ = true;
    last_modem_read_us_ = now_us;
  }
  // A device opened again in this pump was not in the wait: ask it.
  const bool reopened = gone_;
  if (gone_ && !gone_for_good_) TryReopen(now_us);
  if (fd_ < 0) return;
  FlushTx();
  ReadAvailable(from_wait && !reopened && !left_on_device_ ? waited : kAskHost);
}

void SerialTty::ReadAvailable(int waited) {
  left_on_device_ = false;
  while (fd_ >= 0 && rx_.size() < kRxQueueLimit) {
    struct pollfd p {
      fd_, POLLIN, 0
    };
    if (waited != kAskHost) {
      p.revents = static_cast<short>(waited);
      waited = kAskHost;
    } else if (::poll(&p, 1, 0) < 0) {
      return;
    }
    if ((p.revents & POLLNVAL) != 0) {
      Gone("device went away");
      return;
    }
    if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
    uint8_t buf[512];
    const size_t room = kRxQueueLimit - rx_.size();
    const ssize_t n = ::read(fd_, buf, room < sizeof buf ? room : sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        if ((p.revents & POLLHUP) != 0) Gone("device went away");
        return;
      }
      Gone(IsGoneError(errno) ? "device went away" : OpenFailureReason(errno));
      return;
    }
    if (n == 0) {
      Gone("device went away");
      return;
    }
    // A read shorter than asked took all there was: no need to ask again.
    const bool drained = static_cast<size_t>(n) < (room < sizeof buf ? room : sizeof buf);
    for (ssize_t i = 0; i < n; ++i) {
      MarkedByte marked[2];
      const int count = parmrk_.Feed(buf[i], marked);
      for (int k = 0; k < count; ++k) {
        RxByte byte{marked[k].value, false, false, marked[k].line_break};
        if (marked[k].error) ClassifyError(byte);
        rx_.push_back(byte);
      }
    }
    if (drained) return;
  }
  // The queue is full and the device was not found empty.
  left_on_device_ = fd_ >= 0;
}

void SerialTty::ClassifyError(RxByte& byte) {
  if (has_icount_) {
    struct serial_icounter_struct counts {};
    if (::ioctl(fd_, TIOCGICOUNT, &counts) == 0) {
      const bool frame = counts.frame != icount_frame_;
      const bool parity = counts.parity != icount_parity_;
      icount_frame_ = counts.frame;
      icount_parity_ = counts.parity;
      if (frame || parity) {
        byte.framing_error = frame;
        byte.parity_error = parity;
        return;
      }
    }
  }
  // Without the driver's counts: with parity checked, a parity error is the likelier.
  if (settings_.parity == Parity::kNone) {
    byte.framing_error = true;
  } else {
    byte.parity_error = true;
  }
}

}  // namespace pc::host
