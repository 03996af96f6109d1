/*
 * Paces queued bytes to the PC through line_free_us_, the time the line is next free. Take pops a
 * byte that has arrived, moves that time on and, when settings mismatch, hands out the reframed
 * characters one per call before the next byte.
 */
#include "tono/unit/pc_output.h"

#include <algorithm>

namespace tono {

void PcOutput::Drop() {
  queue_.clear();
  framed_count_ = 0;
  framed_next_ = 0;
}

void PcOutput::Push(uint64_t ready_us, uint8_t byte) {
  if (queue_.size() >= kCapacity) return;  // the unit's store is full: the newest is lost
  queue_.push_back({ready_us, byte});
}

void PcOutput::Push(uint64_t ready_us, std::string_view text) {
  for (char c : text) Push(ready_us, static_cast<uint8_t>(c));
}

void PcOutput::SetFlow(bool allowed, uint64_t now_us) {
  // Without this, a backlog held while sending was off would get arrival times already past and
  // come out in a burst.
  if (allowed && !allowed_) line_free_us_ = std::max(line_free_us_, now_us);
  allowed_ = allowed;
}

uint64_t PcOutput::NextUs() const {
  if (!allowed_) return UINT64_MAX;
  // Undoes the step Take made, giving the popped byte's own arrival time.
  if (framed_next_ < framed_count_) return line_free_us_ - kCharTimeUs;
  if (queue_.empty()) return UINT64_MAX;
  return std::max(queue_.front().ready_us, line_free_us_);
}

bool PcOutput::Take(uint64_t now_us, pc::RxByte& out) {
  if (!allowed_) return false;
  while (true) {
    if (framed_next_ < framed_count_) {
      out = framed_[framed_next_++];
      return true;
    }
    if (queue_.empty()) return false;
    const uint64_t arrival = std::max(queue_.front().ready_us, line_free_us_);
    if (arrival > now_us) return false;
    const uint8_t byte = queue_.front().byte;
    queue_.pop_front();
    line_free_us_ = arrival + kCharTimeUs;
    if (MatchesUnitLine(pc_line_)) {
      out = {};
      out.value = byte;
      return true;
    }
    framed_count_ = ReframeByte(byte, kUnitLine, pc_line_, framed_);
    // A count of 0 loops on to the next byte; the character time is spent all the same.
    framed_next_ = 0;
  }
}

}  // namespace tono
