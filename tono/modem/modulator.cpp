#include "tono/modem/modulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tono::modem {
namespace {

constexpr double kFadeMs = 5;
constexpr double kMaxRampMs = 2;

}  // namespace

Modulator::Modulator(double sample_rate) : rate_(sample_rate) {}

void Modulator::SetFormat(const FskFormat& format, bool diddle, bool us_on_space) {
  next_format_ = format;
  diddle_ = diddle;
  if (state_ == State::kIdle) {
    format_ = format;
    us_on_space_ = us_on_space;
    encoder_ = BaudotEncoder(us_on_space);
  }
}

void Modulator::PushFrame(uint16_t data) {
  frames_.push_back(data);
}

void Modulator::Send(char c) {
  if (next_format_.code == AirCode::kNone) return;
  if (state_ == State::kIdle || state_ == State::kFade || state_ == State::kPttTail) Begin();
  if (state_ == State::kTail) state_ = State::kKeyed;  // the over goes on
  ending_ = false;
  if (format_.code == AirCode::kAscii) {
    PushFrame(AsciiFrameData(c, format_.data_bits));
    return;
  }
  uint8_t codes[2];
  const int count = encoder_.Encode(c, codes);
  for (int i = 0; i < count; ++i) PushFrame(codes[i]);
}

void Modulator::End() {
  if (state_ == State::kIdle) return;
  ending_ = true;
}

void Modulator::Abort() {
  frames_.clear();
  ending_ = false;
  in_frame_ = false;
  if (state_ != State::kIdle) {
    state_ = State::kFade;
    span_end_ = static_cast<double>(sample_) + kFadeMs * rate_ / 1000;
  }
}

void Modulator::Begin() {
  format_ = next_format_;
  encoder_ = BaudotEncoder(us_on_space_);
  frames_.clear();
  if (format_.code == AirCode::kBaudot) PushFrame(kLtrs);  // the far end starts in letters
  state_ = State::kLead;
  sample_ = 0;
  span_end_ = kPttLeadMs * rate_ / 1000;
  span_mark_ = true;
  in_frame_ = false;
  stop_pending_ = false;
  ending_ = false;
  gain_ = 0;
  freq_hz_ = format_.mark_hz;
}

void Modulator::NextSymbol() {
  const double bit = rate_ / format_.baud;
  switch (state_) {
    case State::kIdle:
      return;
    case State::kLead:
      state_ = State::kKeyed;
      span_mark_ = true;
      span_end_ += kLeaderMs * rate_ / 1000;
      return;
    case State::kKeyed:
      break;
    case State::kTail:
      state_ = State::kFade;
      span_end_ += kFadeMs * rate_ / 1000;
      return;
    case State::kFade:
      state_ = State::kPttTail;
      span_end_ += kPttTailMs * rate_ / 1000;
      return;
    case State::kPttTail:
      state_ = State::kIdle;
      return;
  }
  if (in_frame_) {
    if (bits_left_ > 0) {
      span_mark_ = (bits_ & 1) != 0;
      bits_ >>= 1;
      --bits_left_;
      span_end_ += bit;
      return;
    }
    in_frame_ = false;
    span_mark_ = true;
    span_end_ += format_.stop_bits * bit;
    return;
  }
  if (frames_.empty() && !ending_ && diddle_ && format_.code == AirCode::kBaudot) {
    PushFrame(kLtrs);
  }
  if (!frames_.empty()) {
    bits_ = frames_.front();
    frames_.pop_front();
    bits_left_ = format_.data_bits;
    in_frame_ = true;
    span_mark_ = false;  // the start bit
    span_end_ += bit;
    return;
  }
  span_mark_ = true;
  if (ending_) {
    state_ = State::kTail;
    ending_ = false;
    span_end_ += kTailBits * bit;
    return;
  }
  span_end_ += bit;  // steady mark while there is nothing to send
}

void Modulator::Render(float* out, std::size_t count) {
  const double ramp_samples =
      std::max(1.0, std::min(0.25 * rate_ / format_.baud, kMaxRampMs * rate_ / 1000));
  const double step_hz = std::abs(format_.space_hz - format_.mark_hz) / ramp_samples;
  const auto fade_step = static_cast<float>(1000.0 / (kFadeMs * rate_));
  for (std::size_t i = 0; i < count; ++i) {
    while (state_ != State::kIdle && static_cast<double>(sample_) >= span_end_) NextSymbol();
    if (state_ == State::kIdle) {
      out[i] = 0;
      continue;
    }
    const bool sounding = state_ == State::kKeyed || state_ == State::kTail;
    gain_ = sounding ? std::min(1.0F, gain_ + fade_step) : std::max(0.0F, gain_ - fade_step);
    const double target = span_mark_ ? format_.mark_hz : format_.space_hz;
    if (freq_hz_ < target) {
      freq_hz_ = std::min(target, freq_hz_ + step_hz);
    } else {
      freq_hz_ = std::max(target, freq_hz_ - step_hz);
    }
    phase_ += 2 * std::numbers::pi * freq_hz_ / rate_;
    if (phase_ > 2 * std::numbers::pi) phase_ -= 2 * std::numbers::pi;
    out[i] = kAmplitude * gain_ * static_cast<float>(std::sin(phase_));
    ++sample_;
  }
}

}  // namespace tono::modem
