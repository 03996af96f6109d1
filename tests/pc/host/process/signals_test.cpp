#include "pc/host/process/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/host/process/host_clock.h"

namespace pc::host {
namespace {

// Whether the signal pipe has something to read, asked without waiting.
bool PipeReadable() {
  struct pollfd p {
    signal_source().PollFd(), POLLIN, 0
  };
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

class SignalPipe : public testing::Test {
 protected:
  void SetUp() override {
    InstallSignalHandlers({});
    ASSERT_GE(signal_source().PollFd(), 0);
    // What earlier cases left in the pipe.
    while (PipeReadable()) Wait();
    TakeResize();
  }
  void TearDown() override { RemoveSignalHandlers(); }

  // An idle wait on the signal source, then its pump, as the machine does them.
  void Wait() {
    clock_.WaitUntil(clock_.NowUs() + 1'000'000, sources_);
    signal_source().Pump(clock_.NowUs());
  }

  HostClock clock_;
  std::vector<HostSource*> sources_{&signal_source()};
};

TEST_F(SignalPipe, ReadOnlyWhenTheWaitFoundItReady) {
  ASSERT_EQ(::raise(SIGWINCH), 0);
  EXPECT_TRUE(PipeReadable());
  // A pump between waits (the busy path) leaves the pipe alone; the flag tells.
  signal_source().Pump(clock_.NowUs());
  EXPECT_TRUE(PipeReadable());
  EXPECT_TRUE(TakeResize());
  EXPECT_FALSE(TakeResize());
  // The next wait does not sleep on it, and its pump empties it.
  Wait();
  EXPECT_FALSE(PipeReadable());
}

TEST_F(SignalPipe, WhatOneReadLeavesKeepsTheNextWaitsAwake) {
  for (int i = 0; i < 150; ++i) ASSERT_EQ(::raise(SIGWINCH), 0);
  // One read a wait: the rest keeps the next waits awake until it is all read.
  Wait();
  EXPECT_TRUE(PipeReadable());
  int waits = 1;
  while (PipeReadable() && waits < 10) {
    Wait();
    ++waits;
  }
  EXPECT_FALSE(PipeReadable());
  EXPECT_EQ(waits, 3);
  EXPECT_TRUE(TakeResize());
}

// A write past the file-size limit (ulimit -f) is a short write and then EFBIG, never an
// end of the program: the file layer reports it as a full disk. In a child, so the
// limit stays there.
TEST_F(SignalPipe, FileSizeLimitIsAWriteErrorNotAnEnd) {
  char dir[] = "/tmp/dorv-fsize-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/big";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const struct rlimit limit { 100, 100 };
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
    char bytes[200] = {};
    if (::write(fd, bytes, sizeof bytes) != 100) ::_exit(11);
    if (::write(fd, bytes, sizeof bytes) != -1 || errno != EFBIG) ::_exit(12);
    // No signal came to end the program with.
    if (PipeReadable() || HaltUnderWay()) ::_exit(13);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::unlink(file.c_str());
  ::rmdir(dir);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace pc::host
