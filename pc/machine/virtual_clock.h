// Virtual time for tests: time moves only when the program waits, and never past the
// limit the test has set. When the program wants to wait beyond the limit, the clock
// hands over to the test (on_limit) and, once the test gives control back, returns so
// the machine can look again at what the test changed.
#pragma once

#include <functional>

#include "pc/machine/machine.h"

namespace pc {

class VirtualClock : public Clock {
 public:
  explicit VirtualClock(int64_t start_local_wall_us = 0) : wall0_us_(start_local_wall_us) {}

  uint64_t NowUs() override { return now_us_; }
  int64_t LocalWallUs() override { return wall0_us_ + static_cast<int64_t>(now_us_); }
  bool IsVirtual() const override { return true; }
  void Spend(uint64_t us) override { now_us_ += us; }

  void WaitUntil(uint64_t deadline_us, const std::vector<HostSource*>& sources) override {
    (void)sources;
    if (deadline_us <= limit_us_ || !on_limit) {
      if (deadline_us != kNever && deadline_us > now_us_) now_us_ = deadline_us;
      if (deadline_us == kNever && limit_us_ != kNever && limit_us_ > now_us_) now_us_ = limit_us_;
      return;
    }
    if (limit_us_ > now_us_) now_us_ = limit_us_;
    on_limit();
  }

  void SetLimit(uint64_t limit_us) { limit_us_ = limit_us; }
  uint64_t limit() const { return limit_us_; }

  // Called when the program wants to wait past the limit; returns when it may go on.
  std::function<void()> on_limit;

 private:
  uint64_t now_us_ = 0;
  uint64_t limit_us_ = kNever;
  int64_t wall0_us_ = 0;
};

}  // namespace pc
