#include "pc/host/serial/serial_tty.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/host/process/host_clock.h"
#include "tests/pc/host/serial/temp_dir.h"

namespace pc::host {
namespace {

namespace fs = std::filesystem;

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The exclusive flag as the kernel holds it (TIOCGEXCL).
int ExclusiveFlag(int fd) {
  int on = -1;
  if (ioctl(fd, TIOCGEXCL, &on) != 0) return -1;
  return on;
}

bool SameSettings(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && cfgetospeed(&a) == cfgetospeed(&b);
}

// A pty pair: the program's side is the slave, opened by path; the test is the far end.
class PtyPair : public testing::Test {
 protected:
  void SetUp() override {
    char name[256] = {};
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    path_ = name;
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  // Takes count bytes from the tty as the machine's pump would, waiting for the device
  // to have them (at most a second, should they never come).
  std::vector<RxByte> ReceiveCount(SerialTty& tty, size_t count) {
    std::vector<RxByte> got;
    while (got.size() < count) {
      tty.Pump(0);
      RxByte b;
      while (tty.Receive(0, b)) got.push_back(b);
      if (got.size() >= count) break;
      struct pollfd p {
        tty.PollFd(), POLLIN, 0
      };
      if (p.fd < 0 || poll(&p, 1, 1000) <= 0) break;
    }
    return got;
  }

  std::string ReadFarEnd(size_t count) {
    std::string got;
    while (got.size() < count) {
      struct pollfd p {
        master_, POLLIN, 0
      };
      if (poll(&p, 1, 1000) <= 0) break;
      char buf[256];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }

  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

TEST_F(PtyPair, BytesBothWaysIncludingFf) {
  SerialTty tty;
  std::string why;
  ASSERT_TRUE(tty.Open(path_, why)) << why;
  const std::string sent("CQ\xff\x00\r\n", 6);
  ASSERT_EQ(write(master_, sent.data(), sent.size()), 6);
  const std::vector<RxByte> got = ReceiveCount(tty, sent.size());
  std::string values;
  for (const RxByte& b : got) {
    values.push_back(static_cast<char>(b.value));
    EXPECT_FALSE(b.parity_error || b.framing_error || b.break_detected);
  }
  EXPECT_EQ(values, sent);

  for (char c : std::string("DE\xff", 3)) tty.Transmit(0, static_cast<uint8_t>(c));
  EXPECT_EQ(ReadFarEnd(3), std::string("DE\xff", 3));
}

// The wait reports the device only when bytes come, so what a full queue left on the
// device must still be read once there is room, with no byte coming after it.
TEST_F(PtyPair, BytesLeftOnTheDeviceByAFullQueueAreReadAfterTheNextWait) {
  SerialTty tty;
  std::string why;
  ASSERT_TRUE(tty.Open(path_, why)) << why;
  HostClock clock;
  const std::vector<HostSource*> sources{&tty};
  const auto wait_and_pump = [&] {
    clock.WaitUntil(clock.NowUs() + 200'000, sources);
    tty.Pump(clock.NowUs());
  };
  // Written at the far end, and then waited for until the device holds them all: the
  // pty hands them over in its own time, which a loaded machine makes long.
  const auto send = [&](size_t count, size_t from) {
    std::string bytes;
    for (size_t i = from; i < from + count; ++i) bytes.push_back(static_cast<char>('A' + i % 26));
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    int waiting = 0;
    for (int tries = 0; tries < 500; ++tries) {
      ASSERT_EQ(ioctl(slave_, FIONREAD, &waiting), 0);
      if (static_cast<size_t>(waiting) >= count) break;
      usleep(10'000);
    }
    ASSERT_GE(static_cast<size_t>(waiting), count) << "the pty never handed the bytes over";
  };
  const size_t first = SerialTty::kRxQueueLimit - 100, second = 500;
  wait_and_pump();  // nothing yet: the device is watched from here on
  send(first, 0);
  wait_and_pump();
  send(second, first);
  wait_and_pump();  // fills the queue: 400 bytes stay on the device
  std::string got;
  RxByte b;
  while (tty.Receive(0, b)) got.push_back(static_cast<char>(b.value));
  EXPECT_EQ(got.size(), SerialTty::kRxQueueLimit);
  for (int round = 0; round < 3 && got.size() < first + second; ++round) {
    wait_and_pump();
    while (tty.Receive(0, b)) got.push_back(static_cast<char>(b.value));
  }
  ASSERT_EQ(got.size(), first + second);
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i], static_cast<char>('A' + i % 26)) << "byte " << i;
  }
}

TEST_F(PtyPair, PtyHasNoModemLinesSoTheyReadOn) {
  SerialTty tty;
  std::string why;
  ASSERT_TRUE(tty.Open(path_, why)) << why;
  EXPECT_FALSE(tty.has_modem_lines());
  const ModemLines lines = tty.Modem();
  EXPECT_TRUE(lines.cts);
  EXPECT_TRUE(lines.dsr);
  EXPECT_TRUE(lines.dcd);
  EXPECT_FALSE(lines.ri);
  tty.SetControl(true, true);  // refused by a pty, and no harm done
  tty.SetControl(false, false);
  EXPECT_FALSE(tty.gone());
  // Without modem lines the idle wait is never cut short for them.
  tty.Pump(0);
  EXPECT_EQ(tty.WakeLimitUs(), kNever);
}

TEST_F(PtyPair, ConfigureSetsFramingAndCloseRestoresTheSettings) {
  struct termios before {};
  ASSERT_EQ(tcgetattr(slave_, &before), 0);
  {
    SerialTty tty;
    std::string why;
    ASSERT_TRUE(tty.Open(path_, why)) << why;
    tty.Configure({1200, 7, Parity::kEven, 2});
    struct termios t {};
    ASSERT_EQ(tcgetattr(slave_, &t), 0);
    // A pty keeps 8 data bits without parity whatever it is told; speed and stop bits
    // it takes.
    EXPECT_EQ(cfgetospeed(&t), B1200);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_iflag & INPCK);
    EXPECT_TRUE(t.c_iflag & PARMRK);
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    // A divisor of 0 leaves the speed alone; an odd speed rounds down.
    tty.Configure({0, 8, Parity::kNone, 1});
    ASSERT_EQ(tcgetattr(slave_, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B1200);
    tty.Configure({2000, 8, Parity::kNone, 1});
    ASSERT_EQ(tcgetattr(slave_, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B1800);
  }
  struct termios after {};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
}

// Without a lock file the flock refuses; the refused opener leaves the device exactly
// as the first one set it, its exclusive flag above all.
TEST_F(PtyPair, RefusedOpenChangesNothingOnTheDevice) {
  SerialTty first, second;
  first.set_lock_directory("");
  second.set_lock_directory("");
  std::string why;
  ASSERT_TRUE(first.Open(path_, why)) << why;
  first.Configure({1200, 8, Parity::kNone, 1});
  struct termios held {};
  ASSERT_EQ(tcgetattr(slave_, &held), 0);
  EXPECT_EQ(ExclusiveFlag(slave_), 1);
  EXPECT_FALSE(second.Open(path_, why));
  EXPECT_EQ(why, "locked by another program");
  EXPECT_EQ(ExclusiveFlag(slave_), 1) << "the refused opener cleared the holder's flag";
  struct termios after {};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(SameSettings(held, after));
  first.Close();
  EXPECT_EQ(ExclusiveFlag(slave_), 0);
  EXPECT_TRUE(second.Open(path_, why)) << why;
}

// The UUCP lock file: ours while open, with our process id; a live owner refuses by
// name and id; a stale one is taken over; a link to the device meets the same lock.
TEST_F(PtyPair, UucpLockFileIsHonouredAndCreated) {
  TempDir locks;
  const std::string lock = locks.path + "/" + LockFileName(path_);
  EXPECT_EQ(LockFileName(path_), "LCK.." + path_.substr(5, 3) + "_" + path_.substr(9));
  SerialTty first, second;
  first.set_lock_directory(locks.path);
  second.set_lock_directory(locks.path);
  std::string why;
  ASSERT_TRUE(first.Open(path_, why)) << why;
  char own[16];
  snprintf(own, sizeof own, "%10d\n", static_cast<int>(getpid()));
  EXPECT_EQ(FileText(lock), own);

  const std::string link = locks.path + "/by-id-link";
  fs::create_symlink(path_, link);
  EXPECT_FALSE(second.Open(link, why));
  EXPECT_EQ(why.rfind("locked by ", 0), 0u) << why;
  EXPECT_NE(why.find("(process " + std::to_string(getpid()) + ")"), std::string::npos) << why;
  EXPECT_EQ(ExclusiveFlag(slave_), 1);
  first.Close();
  EXPECT_FALSE(fs::exists(lock)) << "the lock file outlived the port";

  // A lock whose process is gone is stale.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  std::ofstream(lock) << "      " << child << "\n";
  ASSERT_TRUE(second.Open(link, why)) << why;
  EXPECT_EQ(FileText(lock), own);
  second.Close();

  // A live process's lock refuses, even when we could open the device.
  std::ofstream(lock) << "         1\n";
  EXPECT_FALSE(first.Open(path_, why));
  EXPECT_NE(why.find("(process 1)"), std::string::npos) << why;
  EXPECT_EQ(ExclusiveFlag(slave_), 0);
  EXPECT_TRUE(fs::exists(lock)) << "another program's lock was removed";
}

// What the fatal-signal path does for the ports (run from a real SIGSEGV's handler):
// old settings, no exclusive flag, no lock file, so the next start on the same device is
// not refused. The end-to-end terminal test crashes a whole program on a port.
void RestorePortsAndLeave(int signo) {
  EmergencyRestorePorts();
  _exit(128 + signo);
}

TEST_F(PtyPair, FatalSignalGivesThePortBack) {
  TempDir locks;
  struct termios before {};
  ASSERT_EQ(tcgetattr(slave_, &before), 0);
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGSEGV, RestorePortsAndLeave);
    SerialTty tty;
    tty.set_lock_directory(locks.path);
    std::string why;
    if (!tty.Open(path_, why)) _exit(1);
    tty.Configure({1200, 8, Parity::kNone, 1});
    raise(SIGSEGV);
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGSEGV);
  struct termios after {};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(SameSettings(before, after)) << "the port was left raw";
  EXPECT_EQ(ExclusiveFlag(slave_), 0) << "the port was left exclusive";
  EXPECT_TRUE(fs::is_empty(locks.path)) << "the lock file was left behind";
  SerialTty next;
  next.set_lock_directory(locks.path);
  std::string why;
  EXPECT_TRUE(next.Open(path_, why)) << why;
}

TEST_F(PtyPair, FarEndClosedMakesTheLineQuiet) {
  SerialTty tty;
  std::string why;
  ASSERT_TRUE(tty.Open(path_, why)) << why;
  int gone_calls = 0;
  tty.on_gone = [&](const std::string& path, const std::string& reason) {
    ++gone_calls;
    EXPECT_EQ(path, path_);
    EXPECT_FALSE(reason.empty());
  };
  close(master_);
  master_ = -1;
  close(slave_);  // only the line's own descriptor remains
  slave_ = -1;
  tty.Pump(0);
  EXPECT_TRUE(tty.gone());
  EXPECT_EQ(gone_calls, 1);
  EXPECT_EQ(tty.PollFd(), -1);
  EXPECT_EQ(tty.Modem(), ModemLines{});
  RxByte b;
  EXPECT_FALSE(tty.Receive(0, b));
  tty.Transmit(0, 'x');  // dropped, no crash
  tty.SetControl(true, true);
  tty.Configure({1200, 8, Parity::kNone, 1});
  tty.Pump(0);
  EXPECT_EQ(gone_calls, 1);
}

// A user without access to the device gets "permission denied". Run as a user in no
// group of the device (nobody), which takes the superuser to become.
TEST_F(PtyPair, PermissionErrorIsSaidAsSuch) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to open the device as another user";
  ASSERT_EQ(fchown(slave_, 0, 0), 0);
  ASSERT_EQ(fchmod(slave_, 0660), 0);
  int result[2];
  ASSERT_EQ(pipe(result), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(result[0]);
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
    SerialTty tty;
    tty.set_lock_directory("");
    std::string why;
    if (tty.Open(path_, why)) _exit(2);
    (void)!write(result[1], why.data(), why.size());
    _exit(0);
  }
  close(result[1]);
  char text[256] = {};
  const ssize_t n = read(result[0], text, sizeof text - 1);
  close(result[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  // Said so, in the words the runner's advice keys on (it names the device's group).
  EXPECT_EQ(std::string(text, n > 0 ? static_cast<size_t>(n) : 0), "permission denied");
}

TEST(SerialTtyOpen, RefusedPathsSayWhy) {
  SerialTty tty;
  std::string why;
  EXPECT_FALSE(tty.Open("/nonexistent/ttyUSB9", why));
  EXPECT_EQ(why, "does not exist");
  char file[] = "/tmp/dorv_not_a_tty_XXXXXX";
  const int fd = mkstemp(file);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_FALSE(tty.Open(file, why));
  EXPECT_EQ(why, "not a tty");
  unlink(file);
  EXPECT_FALSE(tty.Open("/tmp", why));
  EXPECT_EQ(why, "not a tty");
  EXPECT_FALSE(tty.IsOpen());
}

}  // namespace
}  // namespace pc::host
