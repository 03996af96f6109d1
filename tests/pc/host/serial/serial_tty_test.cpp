#include "pc/host/serial/serial_tty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace pc::host {
namespace {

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
      struct pollfd p {tty.PollFd(), POLLIN, 0};
      if (p.fd < 0 || poll(&p, 1, 1000) <= 0) break;
    }
    return got;
  }

  std::string ReadFarEnd(size_t count) {
    std::string got;
    while (got.size() < count) {
      struct pollfd p {master_, POLLIN, 0};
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

TEST_F(PtyPair, SecondOpenerIsRefused) {
  SerialTty first, second;
  std::string why;
  ASSERT_TRUE(first.Open(path_, why)) << why;
  EXPECT_FALSE(second.Open(path_, why));
  EXPECT_EQ(why, "locked by another program");
  first.Close();
  EXPECT_TRUE(second.Open(path_, why)) << why;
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
