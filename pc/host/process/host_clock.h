// The machine's clock on the host: monotonic microseconds since boot (CLOCK_MONOTONIC)
// and the local wall-clock time (CLOCK_REALTIME with the zone's offset from UTC). The
// idle wait sleeps on the host sources' descriptors until one is ready or the deadline
// comes: in epoll, where the descriptors stay registered from wait to wait (a wait then
// costs the kernel only the ready ones, where poll() looks at every descriptor twice),
// and in ppoll() on a kernel without epoll_pwait2 or when a descriptor cannot be
// registered. A descriptor that a source closed and opened again keeps its number but
// not its registration: the source says so (HostSource::FdReplaced) and it is
// registered again.
//
// The machine asks the time at every service point, several times for each port
// access. The monotonic clock is read at each wait and then once every
// kReadsPerClockRead questions: between two wake-ups the machine does a few
// microseconds of work, and the time it sees never goes back and never stands still
// for long, so a program that spins on the time or a port still sees it pass. The wall
// clock is the monotonic one plus an offset read again every kWallResyncUs, so that a
// program reading the time of day at every turn of its loop costs no clock read; a
// change of the host's time shows within that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/machine/machine.h"

namespace pc::host {

class HostClock : public Clock {
 public:
  HostClock();
  ~HostClock() override;
  // A clock taken over (a run's state reset) takes the other's epoll set; its own goes.
  HostClock(HostClock&& other) noexcept;
  HostClock& operator=(HostClock&& other) noexcept;
  static constexpr int kReadsPerClockRead = 64;
  static constexpr uint64_t kWallResyncUs = 1'000'000;
  static constexpr size_t kMaxWaitFds = 16;

  uint64_t NowUs() override;
  int64_t LocalWallUs() override;
  void WaitUntil(uint64_t deadline_us, const std::vector<HostSource*>& sources) override;

 private:
  // Reads the monotonic clock.
  uint64_t ReadClock();
  // Brings the epoll set to the given descriptors; false when epoll cannot be used.
  bool RegisterFds(const int* fds, HostSource* const* sources, size_t count);
  void StopEpoll();

  // The descriptors registered in epoll, with their source and its fd_epoch() then.
  struct Registered {
    int fd = -1;
    const HostSource* source = nullptr;
    uint64_t epoch = 0;
  };
  int epoll_fd_ = -1;
  bool use_poll_ = false;
  Registered registered_[kMaxWaitFds] = {};
  size_t registered_count_ = 0;

  uint64_t boot_us_ = 0;
  uint64_t now_us_ = 0;
  int reads_left_ = 0;
  // The zone offset, looked up again once a minute (it changes twice a year).
  int64_t zone_offset_us_ = 0;
  int64_t zone_checked_utc_us_ = INT64_MIN;
  // Wall-clock time less the monotonic time, as read at wall_synced_us_.
  bool wall_synced_ = false;
  uint64_t wall_synced_us_ = 0;
  int64_t wall_minus_now_us_ = 0;
};

}  // namespace pc::host
