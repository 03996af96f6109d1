#include "pc/host/sound/bell_pacer.h"

#include <algorithm>

namespace pc::host {

void BellPacer::Ring(uint64_t at_us) {
  ++pending_;
  have_bell_ = true;
  last_bell_us_ = at_us;
}

void BellPacer::Evaluate(uint64_t now_us) {
  // A bell held back rings once the spacing allows it, for all that were held back.
  if (held_back_ && now_us >= last_bell_us_ + kMinSpacingUs) {
    held_back_ = false;
    Ring(last_bell_us_ + kMinSpacingUs);
  }
  while (sounding_ && now_us >= due_us_) {
    if (!have_bell_ || due_us_ >= last_bell_us_ + kMinSpacingUs) {
      Ring(due_us_);
    } else {
      held_back_ = true;
    }
    due_us_ += kRepeatUs;
    if (held_back_ && now_us >= last_bell_us_ + kMinSpacingUs) {
      held_back_ = false;
      Ring(last_bell_us_ + kMinSpacingUs);
    }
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

uint64_t BellPacer::NextDueUs() const {
  const uint64_t held = held_back_ ? last_bell_us_ + kMinSpacingUs : kNotDue;
  return std::min(held, sounding_ ? due_us_ : kNotDue);
}

int BellPacer::TakeBells(uint64_t now_us) {
  Evaluate(now_us);
  const int n = pending_;
  pending_ = 0;
  return n;
}

}  // namespace pc::host
