// One way of a simulated audio path between two stations, sample by sample as they run:
// a delay, a frequency offset and white Gaussian noise at an SNR in 3 kHz for a signal
// of a given power (noise on the silence between the turns too).
#pragma once

#include <cmath>
#include <cstddef>
#include <deque>
#include <numbers>
#include <random>
#include <vector>

#include "tests/tono/modem/channel.h"

namespace tono::modem {

class AudioPath {
 public:
  // delay_ms counts the Hilbert transformer's own (kHilbertHalf samples) in.
  AudioPath(double rate, const Channel& ch, double delay_ms, double signal_power)
      : rate_(rate),
        offset_hz_(ch.offset_hz),
        taps_(HilbertTaps()),
        history_(taps_.size(), 0),
        rng_(ch.seed),
        gauss_(0, NoiseSigma(signal_power, ch.snr_db, rate)) {
    const auto total = static_cast<long>(std::lround(delay_ms * rate / 1000));
    delay_.assign(static_cast<std::size_t>(std::max(0L, total - kHilbertHalf)), 0);
  }

  float Pass(float x) {
    delay_.push_back(x);
    x = delay_.front();
    delay_.pop_front();
    history_.pop_front();
    history_.push_back(x);
    double q = 0;
    for (std::size_t k = 0; k < taps_.size(); ++k) q += taps_[k] * history_[taps_.size() - 1 - k];
    const double i = history_[kHilbertHalf];
    phase_ += 2 * std::numbers::pi * offset_hz_ / rate_;
    if (phase_ > 2 * std::numbers::pi) phase_ -= 2 * std::numbers::pi;
    const double moved = i * std::cos(phase_) - q * std::sin(phase_);
    return static_cast<float>(moved + gauss_(rng_));
  }

 private:
  double rate_;
  double offset_hz_;
  std::vector<double> taps_;
  std::deque<double> history_;  // the last taps_.size() samples, newest last
  std::deque<float> delay_;
  double phase_ = 0;
  std::mt19937 rng_;
  std::normal_distribution<double> gauss_;
};

}  // namespace tono::modem
