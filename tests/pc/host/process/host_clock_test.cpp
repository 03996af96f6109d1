#include "pc/host/process/host_clock.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace pc::host
