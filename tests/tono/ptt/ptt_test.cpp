// PTT against Hamlib's dummy rig (rigctld -m 1, PTT by CAT) on a free loopback port,
// a daemon that takes the connection and never answers, and ports that cannot open.
#include "tono/ptt/ptt.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace tono::ptt {
namespace {

// A loopback port nobody listens on now.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// What rigctld says the dummy rig's PTT is ("0" or "1").
std::string RigPtt(int port) {
  const std::string command = "rigctl -m 2 -r 127.0.0.1:" + std::to_string(port) + " t 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return "";
  char line[32] = {};
  const bool got = std::fgets(line, sizeof line, p) != nullptr;
  pclose(p);
  return got ? std::string(line, line[0] != '\0' ? 1 : 0) : "";
}

class Rigctld : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = FreePort();
    pid_ = fork();
    if (pid_ == 0) {
      const std::string port = std::to_string(port_);
      execlp("rigctld", "rigctld", "-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t", port.c_str(),
             nullptr);
      _exit(127);
    }
    // Wait until it answers.
    for (int i = 0; i < 100 && RigPtt(port_).empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(RigPtt(port_).empty()) << "rigctld (libhamlib-utils) did not start";
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  int port_ = 0;
  pid_t pid_ = -1;
};

TEST_F(Rigctld, KeysAndUnkeysTheRig) {
  std::string error;
  auto ptt = OpenPtt("rig:127.0.0.1:" + std::to_string(port_), error);
  ASSERT_NE(ptt, nullptr) << error;
  EXPECT_EQ(RigPtt(port_), "0");
  ASSERT_TRUE(ptt->Set(true, error)) << error;
  EXPECT_EQ(RigPtt(port_), "1");
  ASSERT_TRUE(ptt->Set(false, error)) << error;
  EXPECT_EQ(RigPtt(port_), "0");
  ASSERT_TRUE(ptt->Set(true, error)) << error;
  ptt.reset();  // closing unkeys
  EXPECT_EQ(RigPtt(port_), "0");
}

TEST(Ptt, ADaemonThatNeverAnswersIsAnErrorInBoundedTime) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t len = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  auto ptt = OpenPtt("rig:127.0.0.1:" + std::to_string(ntohs(a.sin_port)), error);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(ptt, nullptr);
  EXPECT_EQ(error, "rigctld does not answer");
  EXPECT_LT(took, std::chrono::seconds(5));
  close(listener);
}

TEST(Ptt, WaysThatCannotWorkAreRefusedWithTheReason) {
  struct Case {
    const char* how;
    const char* reason;
  };
  const Case cases[] = {
      {"rts:/dev/nonexistent-port", "PTT port /dev/nonexistent-port: No such file"},
      {"dtr:/dev/null", "not a serial port"},
      {"rig:127.0.0.1", "rig:HOST:PORT"},
      {"rig:127.0.0.1:1", "does not answer"},
      {"cat:/dev/ttyS0", "use none, rts:DEVICE"},
      {"rts:", "use none"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(OpenPtt(c.how, error), nullptr) << c.how;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.how << ": " << error;
  }
  std::string error;
  auto vox = OpenPtt("none", error);
  ASSERT_NE(vox, nullptr);
  EXPECT_TRUE(vox->Set(true, error));
}

}  // namespace
}  // namespace tono::ptt
