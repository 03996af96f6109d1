/*
 * Holds the PC's text and the unit's own text in two queues and releases them through Step.
 * Arriving text goes through Kick, which sets next_us_; the caller runs Step at that time, and
 * Step sets the following time while text remains. SetPacing chooses between single characters and
 * blocks, and own text goes out before the PC's in both.
 */
#include "tono/unit/transmitter.h"

#include <algorithm>

#include "tono/unit/unit_settings.h"

namespace tono {

bool Transmitter::Accept(uint64_t now_us, char c) {
  if (buffer_.size() >= kBufferSize) return false;
  // A TAB with nothing before it and nothing on air has no over to end.
  if (c == '\t' && buffer_.empty() && !keyed_) return true;
  buffer_.push_back(c);
  UpdateCts();
  Kick(now_us, false);
  return true;
}

void Transmitter::Clear() {
  buffer_.clear();
  UpdateCts();
  // A pending step finds nothing and goes idle in the way of the pacing.
}

void Transmitter::Reset() {
  buffer_.clear();
  own_.clear();
  // Nothing leaves after this until SetPacing sets another pacing; the character time and cw_ stay
  // as they were.
  pacing_ = Pacing::kHold;
  keyed_ = false;
  own_keying_ = false;
  hang_ = false;
  next_us_ = UINT64_MAX;
  prev_sent_ = 0;
  UpdateCts();
}

void Transmitter::QueueOwnText(uint64_t now_us, std::string_view text, bool cw) {
  // An empty text must not reach Kick, which could key the transmitter with nothing to send.
  if (text.empty()) return;
  for (char c : text) own_.push_back({c, cw});
  Kick(now_us, true);
}

void Transmitter::SetPacing(uint64_t now_us, Pacing pacing, uint64_t char_time_us, bool cw) {
  char_time_us_ = char_time_us;
  cw_ = cw;
  // With the same pacing only the two values above change, and an over in progress keeps its
  // keying and its scheduled step.
  if (pacing == pacing_) return;
  pacing_ = pacing;
  own_keying_ = false;
  hang_ = false;
  next_us_ = UINT64_MAX;
  prev_sent_ = 0;
  switch (pacing) {
    case Pacing::kHold:
      keyed_ = false;
      break;
    case Pacing::kChars:
      keyed_ = false;
      if (HasText()) Kick(now_us, buffer_.empty());
      break;
    case Pacing::kFecBlocks:
    case Pacing::kArqBlocks:
      keyed_ = true;
      block_origin_us_ = now_us;
      if (HasText()) next_us_ = NextBlockUs(now_us);
      break;
  }
}

uint64_t Transmitter::DurationOfNext() const {
  if (!own_.empty() && own_.front().cw) return kCwCharUs;
  return char_time_us_;
}

uint64_t Transmitter::NextBlockUs(uint64_t now_us) const {
  // The + 1 picks the next boundary strictly after now: 500 ms into the cycle gives 1 + 1 = 2, so
  // 900 ms, and exactly 450 ms gives 900 ms too.
  const uint64_t cycles = (now_us - block_origin_us_) / kAmtorBlockUs + 1;
  return block_origin_us_ + cycles * kAmtorBlockUs;
}

void Transmitter::Kick(uint64_t now_us, bool own) {
  switch (pacing_) {
    case Pacing::kHold:
      return;
    case Pacing::kChars:
      // PC text joining an own-text over turns it into a normal one, so it does not unkey when the
      // own text is done.
      if (!own) own_keying_ = false;
      if (!keyed_) {
        keyed_ = true;
        own_keying_ = own;
        next_us_ = now_us + DurationOfNext();
      } else if (hang_) {
        hang_ = false;
        next_us_ = now_us + DurationOfNext();
      } else if (next_us_ == UINT64_MAX) {
        // Keyed and idle: the character follows the idle one on air.
        next_us_ = std::max(now_us, last_us_) + DurationOfNext();
      }
      return;
    case Pacing::kFecBlocks:
    case Pacing::kArqBlocks:
      if (next_us_ == UINT64_MAX) next_us_ = NextBlockUs(now_us);
      return;
  }
}

void Transmitter::UpdateCts() {
  const std::size_t used = buffer_.size();
  // Off at 241 used (15 free), on again at 127; the gap keeps CTS from flickering around one
  // level.
  if (cts_ && kBufferSize - used < kCtsOffBelowFree) {
    cts_ = false;
  } else if (!cts_ && used < kCtsOnBelowUsed) {
    cts_ = true;
  }
}

TxOut Transmitter::Step(uint64_t now_us) {
  next_us_ = UINT64_MAX;
  switch (pacing_) {
    case Pacing::kHold:
      return {};
    case Pacing::kChars:
      return StepChars(now_us);
    case Pacing::kFecBlocks:
    case Pacing::kArqBlocks:
      break;
  }
  return StepBlock(now_us);
}

TxOut Transmitter::StepChars(uint64_t now_us) {
  TxOut out;
  // Kick clears hang_ when text arrives, so finding it set means the hang time ran out.
  if (hang_) {
    hang_ = false;
    if (!HasText()) {
      keyed_ = false;
      out.over_end = true;
      return out;
    }
  }
  if (!own_.empty()) {
    out.chars[out.count++] = own_.front().c;
    own_.pop_front();
  } else if (!buffer_.empty()) {
    const char c = buffer_.front();
    buffer_.pop_front();
    if (c == '\t') {
      out.over_end = true;
      keyed_ = false;
    } else {
      out.chars[out.count++] = c;
    }
  }
  last_us_ = now_us;
  UpdateCts();
  if (out.over_end) {
    if (HasText()) {  // the next over follows at once
      keyed_ = true;
      next_us_ = now_us + DurationOfNext();
    }
    return out;
  }
  if (HasText()) {
    next_us_ = now_us + DurationOfNext();
  } else if (own_keying_) {
    keyed_ = false;
    own_keying_ = false;
    out.over_end = true;
  } else if (cw_) {
    hang_ = true;
    next_us_ = now_us + kCwHangUs;
  }
  return out;
}

TxOut Transmitter::StepBlock(uint64_t now_us) {
  TxOut out;
  while (out.count < 3) {
    char c = 0;
    if (!own_.empty()) {
      c = own_.front().c;
      own_.pop_front();
    } else if (!buffer_.empty()) {
      c = buffer_.front();
      buffer_.pop_front();
      if (c == '\t') {
        out.over_end = true;
        break;
      }
    } else {
      break;
    }
    out.chars[out.count++] = c;
    // prev_sent_ outlives the block, so a '+' that ends one block and a '?' that opens the next
    // still hand over.
    const bool change_over = pacing_ == Pacing::kArqBlocks && prev_sent_ == '+' && c == '?';
    prev_sent_ = c;
    if (change_over) {
      out.change_over = true;
      break;
    }
  }
  last_us_ = now_us;
  UpdateCts();
  // After an end or a change-over, remaining text waits for SetPacing or Kick; keyed_ stays set
  // until SetPacing or Reset changes it.
  if (!out.over_end && !out.change_over && HasText()) next_us_ = now_us + kAmtorBlockUs;
  return out;
}

}  // namespace tono
