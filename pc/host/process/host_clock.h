// The machine's clock on the host: monotonic microseconds since boot (CLOCK_MONOTONIC)
// and the local wall-clock time (CLOCK_REALTIME with the zone's offset from UTC). The
// idle wait sleeps in ppoll() on the host sources' descriptors until one is ready or
// the deadline comes.
//
// The machine asks the time at every service point, several times for each port
// access. The monotonic clock is read at each wait and then once every
// kReadsPerClockRead questions: between two wake-ups the machine does a few
// microseconds of work, and the time it sees never goes back and never stands still
// for long, so a program that spins on the time or a port still sees it pass.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/machine/machine.h"

namespace pc::host {

class HostClock : public Clock {
 public:
  HostClock();
  static constexpr int kReadsPerClockRead = 64;

  uint64_t NowUs() override;
  int64_t LocalWallUs() override;
  void WaitUntil(uint64_t deadline_us, const std::vector<HostSource*>& sources) override;

 private:
  // Reads the monotonic clock.
  uint64_t ReadClock();

  uint64_t boot_us_ = 0;
  uint64_t now_us_ = 0;
  int reads_left_ = 0;
  // The zone offset, looked up again once a minute (it changes twice a year).
  int64_t zone_offset_us_ = 0;
  int64_t zone_checked_utc_us_ = INT64_MIN;
};

}  // namespace pc::host
