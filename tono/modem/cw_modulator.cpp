#include "tono/modem/cw_modulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tono/modem/morse.h"

namespace tono::modem {

void CwModulator::SetKeying(double wpm, double pitch_hz) {
  wpm_ = std::clamp(wpm, 5.0, 60.0);
  pitch_hz_ = pitch_hz;
}

void CwModulator::Send(char c) {
  if (c != ' ' && MorseOf(c).empty()) return;
  if (state_ == State::kIdle || state_ == State::kPttTail) {
    if (state_ == State::kIdle) {
      sample_ = 0;
      span_end_ = kPttLeadMs * rate_ / 1000;
      state_ = State::kLead;
    } else {
      state_ = State::kKeyed;  // the tail's silence serves as the gap
    }
    key_down_ = false;
    elements_ = "";
  }
  ending_ = false;
  chars_.push_back(c);
}

void CwModulator::End() {
  if (state_ != State::kIdle) ending_ = true;
}

void CwModulator::Abort() {
  chars_.clear();
  elements_ = "";
  if (state_ == State::kIdle) return;
  ending_ = true;
  if (key_down_) {  // the element is cut short, its fall kept
    key_down_ = false;
    span_end_ = static_cast<double>(sample_) + kRiseMs * rate_ / 1000;
  }
}

void CwModulator::NextSpan() {
  const double dot = Dot();
  if (state_ == State::kLead) state_ = State::kKeyed;
  if (state_ == State::kPttTail) {
    state_ = State::kIdle;
    return;
  }
  if (key_down_) {  // the gap after an element: one dot, or three after the character
    key_down_ = false;
    const bool last = *elements_ == 0;
    span_end_ += last ? 3 * dot : dot;
    return;
  }
  if (*elements_ == 0) {
    if (chars_.empty()) {
      if (ending_) {
        ending_ = false;
        state_ = State::kPttTail;
        span_end_ += kPttTailMs * rate_ / 1000;
        return;
      }
      span_end_ += dot;  // key up while there is nothing to send
      return;
    }
    const char c = chars_.front();
    chars_.pop_front();
    if (c == ' ') {
      span_end_ += 4 * dot;  // with the character's three, a word's seven
      return;
    }
    elements_ = MorseOf(c).data();
  }
  key_down_ = true;
  span_end_ += (*elements_ == '-' ? 3 : 1) * dot;
  ++elements_;
}

void CwModulator::Render(float* out, std::size_t count) {
  const double ramp_step = 1000 / (kRiseMs * rate_);
  const double step = 2 * std::numbers::pi * pitch_hz_ / rate_;
  for (std::size_t i = 0; i < count; ++i) {
    while (state_ != State::kIdle && static_cast<double>(sample_) >= span_end_) NextSpan();
    if (state_ == State::kIdle) {
      out[i] = 0;
      continue;
    }
    // The key's position ramps linearly from each edge; the envelope is its raised
    // cosine, so rise and fall are smooth and the element keeps its length at half.
    ramp_ = key_down_ ? std::min(1.0, ramp_ + ramp_step) : std::max(0.0, ramp_ - ramp_step);
    const double gain = 0.5 - 0.5 * std::cos(std::numbers::pi * ramp_);
    phase_ += step;
    if (phase_ > 2 * std::numbers::pi) phase_ -= 2 * std::numbers::pi;
    out[i] = kAmplitude * static_cast<float>(gain * std::sin(phase_));
    ++sample_;
  }
}

}  // namespace tono::modem
