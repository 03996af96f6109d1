// The band's random source: a 32-bit xorshift generator. The band draws every choice
// from it (who calls, when, what garble), so one seed gives one band, byte for byte.
#pragma once

#include <cstdint>

namespace tono {

class Xorshift32 {
 public:
  explicit Xorshift32(uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {
    // A few rounds so that neighbouring seeds part ways at once.
    for (int i = 0; i < 8; ++i) Next();
  }

  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }

  // A value in [0, n); 0 when n is 0.
  uint32_t Below(uint32_t n) { return n == 0 ? 0 : Next() % n; }

  // A value in [lo, hi].
  uint64_t Between(uint64_t lo, uint64_t hi) {
    if (hi <= lo) return lo;
    const uint64_t wide = (uint64_t{Next()} << 32) | Next();
    return lo + wide % (hi - lo + 1);
  }

 private:
  uint32_t state_;
};

}  // namespace tono
