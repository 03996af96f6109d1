// A channel for AMTOR ARQ's tests and benchmarks: two stations taking their turns each
// 450 ms cycle, each combination's units turned by white noise at an SNR in 3 kHz as
// non-coherent FSK at 100 baud turns them (a unit's error rate 1/2 exp(-Eb/N0 / 2)),
// and a fade that takes whole turns away.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "tono/modem/amtor_arq.h"

namespace tono::modem::amtor {

class ArqChannel {
 public:
  ArqChannel(double snr_db, uint32_t seed) : rng_(seed) {
    const double eb_n0 = std::pow(10.0, snr_db / 10) * 3000 / 100;
    unit_error_ = 0.5 * std::exp(-eb_n0 / 2);
  }
  double unit_error() const { return unit_error_; }
  // Turns lost whole (a deep fade, a station off the air).
  bool dead = false;

  ArqStation::Signals Pass(const ArqStation::Signals& s) {
    if (dead) return {};
    ArqStation::Signals out = s;
    std::bernoulli_distribution flip(unit_error_);
    for (uint8_t& code : out) {
      for (int unit = 0; unit < 7; ++unit) {
        if (flip(rng_)) code ^= static_cast<uint8_t>(1 << unit);
      }
    }
    return out;
  }

  // One cycle: the master transmits, the slave hears and answers, the master hears.
  void Cycle(ArqStation& master, ArqStation& slave) {
    slave.Heard(Pass(master.Transmit()));
    master.Heard(Pass(slave.Transmit()));
  }

 private:
  std::mt19937 rng_;
  double unit_error_ = 0;
};

inline std::string Drain(ArqStation& s) {
  std::string out;
  char c = 0;
  while (s.Take(c)) out += c;
  return out;
}

}  // namespace tono::modem::amtor
