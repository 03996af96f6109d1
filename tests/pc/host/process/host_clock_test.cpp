#include "pc/host/process/host_clock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <ctime>
#include <vector>

namespace pc::host {
namespace {

TEST(HostClock, AWaitEndsAtItsDeadlineOrLater) {
  HostClock clock;
  uint64_t deadline = clock.NowUs();
  for (int i = 0; i < 5; ++i) {
    deadline += 1'000;
    clock.WaitUntil(deadline, {});
    // The time after the wait, not what was read before it.
    EXPECT_GE(clock.NowUs(), deadline);
  }
}

TEST(HostClock, TimePassesForAProgramThatSpinsOnIt) {
  HostClock clock;
  const uint64_t start = clock.NowUs();
  uint64_t last = start;
  long reads = 0;
  while (last < start + 2'000 && reads < 2'000'000'000L) {
    const uint64_t now = clock.NowUs();
    ASSERT_GE(now, last);
    last = now;
    ++reads;
  }
  EXPECT_GE(last, start + 2'000);
}

// The host's local wall-clock time, read directly.
int64_t HostLocalWallUs() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm local {};
  const time_t secs = ts.tv_sec;
  localtime_r(&secs, &local);
  return (static_cast<int64_t>(ts.tv_sec) + local.tm_gmtoff) * 1'000'000 + ts.tv_nsec / 1000;
}

TEST(HostClock, WallClockIsTheHostsAndPassesWithTheMonotonicOne) {
  HostClock clock;
  // Far looser than any read could differ, far tighter than any zone or date mistake.
  constexpr int64_t kSlackUs = 100'000;
  int64_t last = clock.LocalWallUs();
  EXPECT_NEAR(static_cast<double>(last), static_cast<double>(HostLocalWallUs()), kSlackUs);
  for (int i = 0; i < 3; ++i) {
    const uint64_t deadline = clock.NowUs() + 10'000;
    clock.WaitUntil(deadline, {});
    const int64_t wall = clock.LocalWallUs();
    EXPECT_GE(wall - last, 10'000);
    EXPECT_NEAR(static_cast<double>(wall), static_cast<double>(HostLocalWallUs()), kSlackUs);
    last = wall;
  }
}

// A host source on a pipe of its own, which it can close and open again.
class PipeSource : public HostSource {
 public:
  PipeSource() { Open(); }
  ~PipeSource() override { Close(); }
  int PollFd() const override { return watched_ ? fds_[0] : -1; }
  void Pump(uint64_t) override {}
  void Open() {
    ASSERT_EQ(::pipe2(fds_, O_NONBLOCK | O_CLOEXEC), 0);
    FdReplaced();
  }
  void Close() {
    for (int& fd : fds_) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
    FdReplaced();
  }
  void CloseWriteEnd() {
    ::close(fds_[1]);
    fds_[1] = -1;
  }
  void Put() { ASSERT_EQ(::write(fds_[1], "x", 1), 1); }
  void Drain() {
    char buf[64];
    while (::read(fds_[0], buf, sizeof buf) > 0) {
    }
  }
  // What the last wait said of the pipe: -1 when it was not in the wait.
  int Seen() {
    short revents = 0;
    return TakeWaitResult(revents) ? revents : -1;
  }
  int read_fd() const { return fds_[0]; }
  bool watched_ = true;

 private:
  int fds_[2] = {-1, -1};
};

// Each wait has a short deadline, so a wait that misses a ready descriptor shows as one
// that saw nothing, not as a hang.
constexpr uint64_t kShortWaitUs = 20'000;

TEST(HostClockWait, TellsEachSourceWhatItsDescriptorShowed) {
  HostClock clock;
  PipeSource a, b;
  const std::vector<HostSource*> sources{&a, &b};
  b.Put();
  clock.WaitUntil(clock.NowUs() + kShortWaitUs, sources);
  EXPECT_EQ(a.Seen(), 0);
  EXPECT_EQ(b.Seen(), POLLIN);
  // Still unread: the next wait sees it again (level, not edge).
  clock.WaitUntil(clock.NowUs() + kShortWaitUs, sources);
  EXPECT_EQ(b.Seen(), POLLIN);
  b.Drain();
  a.Put();
  clock.WaitUntil(clock.NowUs() + kShortWaitUs, sources);
  EXPECT_EQ(a.Seen(), POLLIN);
  EXPECT_EQ(b.Seen(), 0);
  // The other end closed: a hang-up, as poll() reports it.
  a.Drain();
  a.CloseWriteEnd();
  clock.WaitUntil(clock.NowUs() + kShortWaitUs, sources);
  EXPECT_EQ(a.Seen(), POLLHUP);
  EXPECT_EQ(b.Seen(), 0);
}

TEST(HostClockWait, ADescriptorOpenedAgainUnderItsNumberIsWatched) {
  HostClock clock;
  PipeSource a;
  const std::vector<HostSource*> sources{&a};
  clock.WaitUntil(clock.NowUs() + kShortWaitUs, sources);
  EXPECT_EQ(a.Seen(), 0);
  // Closed and opened again between two waits: the lowest numbers come back, so the new
  // pipe has the old one's number, but closing it ended its registration.
  const int before = a.read_fd();
  a.Close();
  a.Open();
  ASSERT_EQ(a.read_fd(), before);
  a.Put();
  clock.WaitUntil(clock.NowUs() + kShortWaitUs, sources);
  EXPECT_EQ(a.Seen(), POLLIN);
}

TEST(HostClockWait, ASourceLeavesTheWaitAndComesBack) {
  HostClock clock;
  PipeSource a;
  const std::vector<HostSource*> sources{&a};
  a.Put();
  a.watched_ = false;
  clock.WaitUntil(clock.NowUs() + kShortWaitUs, sources);
  EXPECT_EQ(a.Seen(), -1);
  a.watched_ = true;
  clock.WaitUntil(clock.NowUs() + kShortWaitUs, sources);
  EXPECT_EQ(a.Seen(), POLLIN);
}

TEST(HostClockWait, ADescriptorEpollCannotTakeIsPolled) {
  // A regular file (standard input from a file): always ready, as poll() says.
  HostClock clock;
  class FileSource : public HostSource {
   public:
    explicit FileSource(int fd) : fd_(fd) {}
    int PollFd() const override { return fd_; }
    void Pump(uint64_t) override {}
    int Seen() {
      short revents = 0;
      return TakeWaitResult(revents) ? revents : -1;
    }

   private:
    int fd_;
  };
  const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  FileSource file(fd);
  PipeSource a;
  const std::vector<HostSource*> sources{&file, &a};
  clock.WaitUntil(clock.NowUs() + kShortWaitUs, sources);
  EXPECT_EQ(file.Seen() & POLLIN, POLLIN);
  EXPECT_EQ(a.Seen(), 0);
  a.Put();
  clock.WaitUntil(clock.NowUs() + kShortWaitUs, sources);
  EXPECT_EQ(a.Seen(), POLLIN);
  ::close(fd);
}

}  // namespace
}  // namespace pc::host
