#include "tono/modem/amtor_modem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tono/modem/amtor_code.h"

namespace tono::modem::amtor {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kFadeMs = 5;
constexpr double kRampMs = 2;
constexpr double kTimingLearn = 0.1;
constexpr double kClear = 0.5;  // how far the decision must go to count a tone change

}  // namespace

void AmtorTransmitter::SetTones(double mark_hz, double space_hz) {
  mark_hz_ = mark_hz;
  space_hz_ = space_hz;
}

void AmtorTransmitter::SetPttTimes(double lead_ms, double tail_ms) {
  lead_ms_ = lead_ms;
  tail_ms_ = tail_ms;
}

void AmtorTransmitter::Burst(const std::vector<uint8_t>& codes) {
  burst_.insert(burst_.end(), codes.begin(), codes.end());
}

void AmtorTransmitter::Abort() {
  fec_ = FecEncoder{};  // drops what is left of the transmission (one never ended idles on)
  burst_.clear();
  if (state_ == State::kLead || state_ == State::kKeyed) {
    state_ = State::kFade;
    span_end_ = static_cast<double>(sample_) + kFadeMs * rate_ / 1000;
  }
}

void AmtorTransmitter::NextUnit() {
  switch (state_) {
    case State::kIdle:
      return;
    case State::kLead:
      state_ = State::kKeyed;
      break;
    case State::kKeyed:
      break;
    case State::kFade:
      state_ = State::kPttTail;
      span_end_ += tail_ms_ * rate_ / 1000;
      return;
    case State::kPttTail:
      state_ = State::kIdle;
      return;
  }
  if (units_left_ == 0) {
    if (!Pending()) {
      state_ = State::kFade;
      span_end_ += kFadeMs * rate_ / 1000;
      return;
    }
    if (fec_.Active()) {
      code_ = fec_.Next();
    } else {
      code_ = burst_.front();
      burst_.pop_front();
    }
    units_left_ = kUnits;
  }
  --units_left_;
  mark_ = ((code_ >> units_left_) & 1) != 0;  // the first unit is bit 6
  span_end_ += rate_ / kBaud;
}

void AmtorTransmitter::Render(float* out, std::size_t count) {
  const double ramp = std::max(1.0, kRampMs * rate_ / 1000);
  const double step_hz = std::abs(space_hz_ - mark_hz_) / ramp;
  const auto fade_step = static_cast<float>(1000.0 / (kFadeMs * rate_));
  for (std::size_t i = 0; i < count; ++i) {
    if (state_ == State::kIdle && Pending()) {
      state_ = State::kLead;
      sample_ = 0;
      span_end_ = lead_ms_ * rate_ / 1000;
      units_left_ = 0;
      gain_ = 0;
      freq_hz_ = mark_hz_;
    }
    while (state_ != State::kIdle && static_cast<double>(sample_) >= span_end_) NextUnit();
    if (state_ == State::kIdle) {
      out[i] = 0;
      continue;
    }
    const bool sounding = state_ == State::kKeyed;
    gain_ = sounding ? std::min(1.0F, gain_ + fade_step) : std::max(0.0F, gain_ - fade_step);
    const double target = mark_ ? mark_hz_ : space_hz_;
    freq_hz_ = freq_hz_ < target ? std::min(target, freq_hz_ + step_hz)
                                 : std::max(target, freq_hz_ - step_hz);
    phase_ += kTwoPi * freq_hz_ / rate_;
    if (phase_ > kTwoPi) phase_ -= kTwoPi;
    out[i] = kAmplitude * gain_ * static_cast<float>(std::sin(phase_));
    ++sample_;
  }
}

AmtorReceiver::AmtorReceiver(double sample_rate) : rate_(sample_rate) {
  SetTones(1275, 1445);
}

void AmtorReceiver::SetTones(double mark_hz, double space_hz) {
  mark_rot_ = std::polar(1.0, -kTwoPi * mark_hz / rate_);
  space_rot_ = std::polar(1.0, -kTwoPi * space_hz / rate_);
  unit_len_ = rate_ / kBaud;
  const auto len = static_cast<std::size_t>(std::lround(unit_len_));
  mark_window_.assign(len, Complex{0, 0});
  space_window_.assign(len, Complex{0, 0});
  Reset();
}

void AmtorReceiver::Reset() {
  std::fill(mark_window_.begin(), mark_window_.end(), Complex{0, 0});
  std::fill(space_window_.begin(), space_window_.end(), Complex{0, 0});
  mark_sum_ = space_sum_ = {0, 0};
  pos_ = 0;
  next_read_ = static_cast<double>(n_) + unit_len_;
  prev_d_ = 0;
  zero_at_ = 0;
  side_ = 0;
  bits_ = 0;
  bit_count_ = 0;
  in_sync_ = false;
  recent_.clear();
}

void AmtorReceiver::Process(const float* samples, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const double x = std::isfinite(samples[i]) ? std::clamp(samples[i], -8.0F, 8.0F) : 0.0;
    const Complex m = x * mark_phasor_;
    const Complex s = x * space_phasor_;
    mark_phasor_ *= mark_rot_;
    space_phasor_ *= space_rot_;
    if ((n_ & 1023) == 0) {
      mark_phasor_ /= std::abs(mark_phasor_);
      space_phasor_ /= std::abs(space_phasor_);
    }
    mark_sum_ += m - mark_window_[pos_];
    space_sum_ += s - space_window_[pos_];
    mark_window_[pos_] = m;
    space_window_[pos_] = s;
    pos_ = pos_ + 1 == mark_window_.size() ? 0 : pos_ + 1;
    ++n_;
    const double me = std::norm(mark_sum_);
    const double se = std::norm(space_sum_);
    const double d = (me - se) / (me + se + 1e-20);
    const auto now = static_cast<double>(n_);
    if (!decisions_.empty()) {
      decisions_[n_ % decisions_.size()] = {static_cast<float>(d), static_cast<float>(me + se)};
    }
    // A tone change: where the decision last crossed zero, once it has gone clearly
    // to the other side (noise about zero moves nothing). The sum is halfway through
    // the change there, so the unit that began with it is read best half a unit on.
    if ((prev_d_ > 0) != (d > 0)) zero_at_ = now - 1 + prev_d_ / (prev_d_ - d + 1e-20);
    const int side = d > kClear ? 1 : (d < -kClear ? -1 : 0);
    if (side != 0 && side != side_) {
      if (side_ != 0) {
        double target = zero_at_ + unit_len_ / 2;
        while (target < next_read_ - unit_len_ / 2) target += unit_len_;
        while (target > next_read_ + unit_len_ / 2) target -= unit_len_;
        next_read_ += (target - next_read_) * kTimingLearn;
      }
      side_ = side;
    }
    prev_d_ = d;
    if (now >= next_read_) {
      next_read_ += unit_len_;
      Unit(d > 0);
    }
  }
}

void AmtorReceiver::Unit(bool mark) {
  bits_ = (bits_ << 1) | (mark ? 1 : 0);
  bit_count_ = std::min(bit_count_ + 1, 64);
  if (!in_sync_) {
    if (bit_count_ < kUnits * kSyncSlots) return;
    for (int k = 0; k < kSyncSlots; ++k) {
      if (!IsValid(static_cast<uint8_t>((bits_ >> (kUnits * k)) & 0x7F))) return;
    }
    in_sync_ = true;
    phase_ = 0;
    recent_.assign(kSyncSlots, true);
    for (int k = kSyncSlots - 1; k >= 0; --k) {
      slots_.Push(static_cast<uint8_t>((bits_ >> (kUnits * k)) & 0x7F));
    }
    return;
  }
  if (++phase_ < kUnits) return;
  phase_ = 0;
  const auto code = static_cast<uint8_t>(bits_ & 0x7F);
  recent_.push_back(IsValid(code));
  if (recent_.size() > kHoldSlots) recent_.pop_front();
  const auto valid = std::count(recent_.begin(), recent_.end(), true);
  if (recent_.size() == kHoldSlots && valid < kHoldValid) {
    in_sync_ = false;
    bit_count_ = 0;
    ++losses_;
    return;
  }
  slots_.Push(code);
}

AmtorReceiver::Decided AmtorReceiver::DecisionAt(uint64_t n) const {
  if (decisions_.empty() || n == 0 || n > n_ || n_ - n >= decisions_.size()) return {};
  return decisions_[n % decisions_.size()];
}

bool AmtorReceiver::Take(uint8_t& code) {
  return slots_.Take(code);
}

}  // namespace tono::modem::amtor
