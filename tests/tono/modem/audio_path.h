// One way of a simulated audio path between two stations, sample by sample as they run:
// a delay, a frequency offset and white Gaussian noise at an SNR in 3 kHz for a signal
// of a given power (noise on the silence between the turns too).
#pragma once

#include <cmath>
#include <cstddef>
#include <deque>
#include <numbers>
#include <random>
#include <utility>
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

// Two stations' audio for one span: each receives what reached it and renders the same
// span, and what each keyed goes through its path to the other (nothing while the air
// between them is dead).
struct AudioDuplex {
  AudioPath a_to_b;
  AudioPath b_to_a;
  std::vector<float> in_a;
  std::vector<float> in_b;
  bool dead = false;

  AudioDuplex(AudioPath ab, AudioPath ba, std::size_t span)
      : a_to_b(std::move(ab)), b_to_a(std::move(ba)), in_a(span, 0), in_b(span, 0) {}

  template <class A, class B>
  void Step(A& a, B& b) {
    const std::size_t n = in_a.size();
    a.Receive(in_a.data(), n);
    b.Receive(in_b.data(), n);
    std::vector<float> out_a(n, 0);
    std::vector<float> out_b(n, 0);
    a.Render(out_a.data(), n);
    b.Render(out_b.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      in_b[i] = a_to_b.Pass(dead ? 0 : out_a[i]);
      in_a[i] = b_to_a.Pass(dead ? 0 : out_b[i]);
    }
  }
};

}  // namespace tono::modem
