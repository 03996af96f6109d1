#include "pc/host/process/host_clock.h"

#include <poll.h>

#include <cerrno>
#include <ctime>

namespace pc::host {
namespace {

uint64_t MonotonicUs() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1'000'000 + static_cast<uint64_t>(ts.tv_nsec / 1000);
}

constexpr int64_t kZoneRecheckUs = 60'000'000;
constexpr size_t kMaxPollFds = 16;

}  // namespace

HostClock::HostClock() : boot_us_(MonotonicUs()) {}

uint64_t HostClock::ReadClock() {
  now_us_ = MonotonicUs() - boot_us_;
  reads_left_ = kReadsPerClockRead - 1;
  return now_us_;
}

uint64_t HostClock::NowUs() {
  if (reads_left_ <= 0) return ReadClock();
  --reads_left_;
  return now_us_;
}

int64_t HostClock::LocalWallUs() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  const int64_t utc_us = static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
  if (zone_checked_utc_us_ == INT64_MIN || utc_us - zone_checked_utc_us_ >= kZoneRecheckUs ||
      utc_us < zone_checked_utc_us_) {
    struct tm local {};
    const time_t secs = ts.tv_sec;
    localtime_r(&secs, &local);
    zone_offset_us_ = static_cast<int64_t>(local.tm_gmtoff) * 1'000'000;
    zone_checked_utc_us_ = utc_us;
  }
  return utc_us + zone_offset_us_;
}

void HostClock::WaitUntil(uint64_t deadline_us, const std::vector<HostSource*>& sources) {
  struct pollfd fds[kMaxPollFds];
  HostSource* polled[kMaxPollFds];
  nfds_t count = 0;
  for (HostSource* s : sources) {
    const int fd = s->PollFd();
    if (fd >= 0 && count < kMaxPollFds) {
      polled[count] = s;
      fds[count++] = {fd, POLLIN, 0};
    }
  }
  const uint64_t now = ReadClock();
  if (deadline_us <= now) return;
  struct timespec timeout {};
  struct timespec* timeout_ptr = nullptr;
  if (deadline_us != kNever) {
    const uint64_t wait_us = deadline_us - now;
    timeout.tv_sec = static_cast<time_t>(wait_us / 1'000'000);
    timeout.tv_nsec = static_cast<long>(wait_us % 1'000'000) * 1000;
    timeout_ptr = &timeout;
  }
  // A signal (EINTR) ends the wait like a ready descriptor: the machine looks again.
  const int ready = ::ppoll(fds, count, timeout_ptr, nullptr);
  ReadClock();
  if (ready < 0) return;
  // Each source reads only what the wait found ready, without asking again.
  for (nfds_t i = 0; i < count; ++i) polled[i]->SetWaitResult(fds[i].revents);
}

}  // namespace pc::host
