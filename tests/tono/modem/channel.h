// A channel simulator for the modem's tests and benchmarks: the modulator's audio for
// a text, white Gaussian noise at an SNR measured in a 3 kHz bandwidth, a frequency
// offset, and one tone faded by a number of dB.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tono/modem/demodulator.h"
#include "tono/modem/fsk_format.h"
#include "tono/modem/modulator.h"

namespace tono::modem {

// A transmitter's audio from now until its PTT drops.
template <class Transmitter>
std::vector<float> RenderTransmission(Transmitter& m) {
  std::vector<float> out;
  float block[256];
  while (m.Ptt()) {
    m.Render(block, 256);
    out.insert(out.end(), block, block + 256);
  }
  return out;
}

// The whole transmission of text, PTT on to PTT off.
inline std::vector<float> Transmit(const FskFormat& format, std::string_view text, double rate,
                                   bool diddle = false, bool us_on_space = false) {
  Modulator m(rate);
  m.SetFormat(format, diddle, us_on_space);
  for (char c : text) m.Send(c);
  m.End();
  return RenderTransmission(m);
}

struct Channel {
  double snr_db = 100;   // in 3 kHz
  double offset_hz = 0;  // the whole signal moved
  double fade_db = 0;    // the space tone this much weaker
  double space_hz = 0;   // where the space tone is, for the fade
  double mark_hz = 0;
  uint32_t seed = 1;
};

// A Hilbert transformer (Hamming-windowed), 2 kHilbertHalf + 1 taps centred on the
// sample it turns.
inline constexpr int kHilbertHalf = 63;
inline std::vector<double> HilbertTaps() {
  std::vector<double> taps(2 * kHilbertHalf + 1, 0);
  for (int k = -kHilbertHalf; k <= kHilbertHalf; ++k) {
    if (k % 2 != 0) {
      const double w = 0.54 + 0.46 * std::cos(std::numbers::pi * k / kHilbertHalf);
      taps[static_cast<std::size_t>(k + kHilbertHalf)] = 2 / (std::numbers::pi * k) * w;
    }
  }
  return taps;
}

// White noise's standard deviation at a sample rate for an SNR in 3 kHz: noise of power
// N in 3 kHz is its density times the full band, rate / 2.
inline double NoiseSigma(double signal_power, double snr_db, double rate) {
  const double noise_3k = signal_power / std::pow(10.0, snr_db / 10);
  return std::sqrt(noise_3k * (rate / 2) / 3000);
}

// Moves, fades and adds noise. The signal's power is taken from its keyed part.
inline std::vector<float> Apply(const std::vector<float>& clean, double rate, const Channel& ch) {
  std::vector<float> out(clean.size());
  // The analytic signal by a Hilbert FIR, to move and to split the two tones.
  const int half = kHilbertHalf;
  const std::vector<double> hilbert = HilbertTaps();
  const double fade = std::pow(10.0, -ch.fade_db / 20);
  const double mid = (ch.mark_hz + ch.space_hz) / 2;
  double phase = 0;
  double sig_power = 0;
  std::size_t sig_count = 0;
  // Fading one tone: a signal's instantaneous frequency says which tone is on; the
  // gain follows it, smoothed over a millisecond.
  double gain = 1;
  std::complex<double> prev{0, 0};
  const double smooth = 1 - std::exp(-1000.0 / rate);
  for (std::size_t i = 0; i < clean.size(); ++i) {
    double q = 0;
    for (int k = -half; k <= half; ++k) {
      const auto j = static_cast<long>(i) - k;
      if (j >= 0 && j < static_cast<long>(clean.size())) {
        q += hilbert[static_cast<std::size_t>(k + half)] * clean[static_cast<std::size_t>(j)];
      }
    }
    const std::complex<double> a(clean[i], q);
    const double inst_hz = std::arg(a * std::conj(prev)) * rate / (2 * std::numbers::pi);
    prev = a;
    const bool on_space = (ch.space_hz > ch.mark_hz) == (inst_hz > mid);
    gain += ((on_space ? fade : 1.0) - gain) * smooth;
    phase += 2 * std::numbers::pi * ch.offset_hz / rate;
    const double moved = (a * std::polar(1.0, phase)).real() * (ch.fade_db != 0 ? gain : 1.0);
    out[i] = static_cast<float>(moved);
    if (std::abs(clean[i]) > 1e-6) {
      sig_power += moved * moved;
      ++sig_count;
    }
  }
  sig_power /= static_cast<double>(std::max<std::size_t>(sig_count, 1));
  const double sigma = NoiseSigma(sig_power, ch.snr_db, rate);
  std::mt19937 rng(ch.seed);
  std::normal_distribution<double> gauss(0, sigma);
  for (float& x : out) x = static_cast<float>(x + gauss(rng));
  return out;
}

}  // namespace tono::modem
