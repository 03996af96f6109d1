#include "pc/host/process/signals.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>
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

}  // namespace
}  // namespace pc::host
