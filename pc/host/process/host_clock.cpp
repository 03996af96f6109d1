#include "pc/host/process/host_clock.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>

namespace pc::host {
namespace {

uint64_t MonotonicUs() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1'000'000 + static_cast<uint64_t>(ts.tv_nsec / 1000);
}

constexpr int64_t kZoneRecheckUs = 60'000'000;

// epoll_pwait2 came with Linux 5.11 and the GNU C library 2.35. With an older library
// the system call is made directly where its timeout has the C library's layout; where
// neither has it, ENOSYS sends the wait to ppoll.
int EpollWait(int epoll_fd, struct epoll_event* events, int max_events,
              const struct timespec* timeout) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 35))
  return ::epoll_pwait2(epoll_fd, events, max_events, timeout, nullptr);
#elif defined(SYS_epoll_pwait2)
  if constexpr (sizeof(time_t) == 8) {
    return static_cast<int>(
        ::syscall(SYS_epoll_pwait2, epoll_fd, events, max_events, timeout, nullptr, 0));
  }
  errno = ENOSYS;
  return -1;
#else
  (void)epoll_fd;
  (void)events;
  (void)max_events;
  (void)timeout;
  errno = ENOSYS;
  return -1;
#endif
}

}  // namespace

HostClock::HostClock() : boot_us_(MonotonicUs()) {}

HostClock::~HostClock() {
  StopEpoll();
}

HostClock::HostClock(HostClock&& other) noexcept {
  *this = std::move(other);
}

HostClock& HostClock::operator=(HostClock&& other) noexcept {
  if (this == &other) return *this;
  StopEpoll();
  boot_us_ = other.boot_us_;
  now_us_ = other.now_us_;
  reads_left_ = other.reads_left_;
  zone_offset_us_ = other.zone_offset_us_;
  zone_checked_utc_us_ = other.zone_checked_utc_us_;
  wall_synced_ = other.wall_synced_;
  wall_synced_us_ = other.wall_synced_us_;
  wall_minus_now_us_ = other.wall_minus_now_us_;
  epoll_fd_ = other.epoll_fd_;
  use_poll_ = other.use_poll_;
  std::copy_n(other.registered_, other.registered_count_, registered_);
  registered_count_ = other.registered_count_;
  other.epoll_fd_ = -1;
  other.registered_count_ = 0;
  return *this;
}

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
  const uint64_t now = NowUs();
  if (wall_synced_ && now - wall_synced_us_ < kWallResyncUs) {
    return static_cast<int64_t>(now) + wall_minus_now_us_;
  }
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  const uint64_t synced = ReadClock();
  const int64_t utc_us = static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
  if (zone_checked_utc_us_ == INT64_MIN || utc_us - zone_checked_utc_us_ >= kZoneRecheckUs ||
      utc_us < zone_checked_utc_us_) {
    struct tm local {};
    const time_t secs = ts.tv_sec;
    localtime_r(&secs, &local);
    zone_offset_us_ = static_cast<int64_t>(local.tm_gmtoff) * 1'000'000;
    zone_checked_utc_us_ = utc_us;
  }
  wall_synced_ = true;
  wall_synced_us_ = synced;
  wall_minus_now_us_ = utc_us + zone_offset_us_ - static_cast<int64_t>(synced);
  return utc_us + zone_offset_us_;
}

void HostClock::StopEpoll() {
  if (epoll_fd_ >= 0) ::close(epoll_fd_);
  epoll_fd_ = -1;
  registered_count_ = 0;
}

bool HostClock::RegisterFds(const int* fds, HostSource* const* sources, size_t count) {
  if (use_poll_) return false;
  if (epoll_fd_ < 0) {
    epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll_fd_ < 0) {
      use_poll_ = true;
      return false;
    }
  }
  // Registrations no longer wanted, or whose descriptor was replaced, go.
  size_t kept = 0;
  for (size_t r = 0; r < registered_count_; ++r) {
    const Registered& reg = registered_[r];
    bool wanted = false;
    for (size_t i = 0; i < count && !wanted; ++i) {
      wanted = fds[i] == reg.fd && sources[i] == reg.source && sources[i]->fd_epoch() == reg.epoch;
    }
    if (wanted) {
      registered_[kept++] = reg;
    } else {
      // Fails harmlessly for a descriptor already closed (closing it unregistered it).
      ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, reg.fd, nullptr);
    }
  }
  registered_count_ = kept;
  for (size_t i = 0; i < count; ++i) {
    bool known = false;
    for (size_t r = 0; r < registered_count_ && !known; ++r) known = registered_[r].fd == fds[i];
    if (known) continue;
    struct epoll_event ev {};
    // Level-triggered, epoll looks at a ready descriptor again at the next wait, only to
    // find it read; a source that reads all it is woken for needs only the news.
    ev.events = EPOLLIN | (sources[i]->TakesAllWhenWoken() ? EPOLLET : 0u);
    ev.data.fd = fds[i];
    if (::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fds[i], &ev) != 0) {
      // A descriptor epoll does not take (a regular file): poll() from now on.
      StopEpoll();
      use_poll_ = true;
      return false;
    }
    registered_[registered_count_++] = {fds[i], sources[i], sources[i]->fd_epoch()};
  }
  return true;
}

void HostClock::WaitUntil(uint64_t deadline_us, const std::vector<HostSource*>& sources) {
  struct pollfd fds[kMaxWaitFds];
  int fd_list[kMaxWaitFds];
  HostSource* polled[kMaxWaitFds];
  size_t count = 0;
  for (HostSource* s : sources) {
    const int fd = s->PollFd();
    if (fd >= 0 && count < kMaxWaitFds) {
      polled[count] = s;
      fd_list[count] = fd;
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
  if (RegisterFds(fd_list, polled, count)) {
    struct epoll_event events[kMaxWaitFds];
    const int ready = EpollWait(epoll_fd_, events, static_cast<int>(kMaxWaitFds), timeout_ptr);
    ReadClock();
    if (ready >= 0) {
      // epoll's event bits are poll's; a source given the same descriptor as another
      // sees what it saw.
      for (size_t i = 0; i < count; ++i) {
        short revents = 0;
        for (int e = 0; e < ready; ++e) {
          if (events[e].data.fd == fd_list[i]) revents = static_cast<short>(events[e].events);
        }
        polled[i]->SetWaitResult(revents);
      }
      return;
    }
    // A signal (EINTR) ends the wait like a ready descriptor: the machine looks again.
    if (errno != ENOSYS) return;
    StopEpoll();
    use_poll_ = true;
  }
  // A signal (EINTR) ends the wait like a ready descriptor: the machine looks again.
  const int ready = ::ppoll(fds, count, timeout_ptr, nullptr);
  ReadClock();
  if (ready < 0) return;
  // Each source reads only what the wait found ready, without asking again.
  for (size_t i = 0; i < count; ++i) polled[i]->SetWaitResult(fds[i].revents);
}

}  // namespace pc::host
