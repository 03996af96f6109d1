#include "pc/host/sound/bell_pacer.h"

#include <algorithm>

namespace pc::host {

void BellPacer::Evaluate(uint64_t now_us) {
  while (sounding_ && now_us >= due_us_) {
    if (!have_bell_ || due_us_ - last_bell_us_ >= kMinSpacingUs) {
      ++pending_;
      have_bell_ = true;
      last_bell_us_ = due_us_;
    }
    due_us_ += kRepeatUs;
  }
}

void BellPacer::Tone(uint64_t at_us, uint32_t hz) {
  Evaluate(at_us);
  const bool on = hz != 0;
  if (on == sounding_) return;
  if (!on) {
    sounding_ = false;
    silent_since_us_ = at_us;
    return;
  }
  const bool joins = sounded_ && at_us - silent_since_us_ < kJoinGapUs;
  if (joins) {
    // A bell that fell due in the gap rings now.
    due_us_ = std::max(due_us_, at_us);
  } else {
    due_us_ = at_us + kClickUs;
  }
  sounding_ = true;
  sounded_ = true;
  Evaluate(at_us);
}

int BellPacer::TakeBells(uint64_t now_us) {
  Evaluate(now_us);
  const int n = pending_;
  pending_ = 0;
  return n;
}

}  // namespace pc::host
