// The kinds of signal on the air and how long a character takes in each, the same for
// the unit that keys them and for the stations that send and hear them.
#pragma once

#include <cstdint>

namespace tono {

// How a signal on the air is keyed; a station is copied only in the receiver's own kind.
enum class AirMode : uint8_t { kRtty, kAscii, kCw, kAmtor };

inline constexpr uint64_t kAmtorBlockUs = 450'000;  // one ARQ cycle: a block of 3
inline constexpr uint64_t kCwCharUs = 600'000;      // 20 wpm, PARIS timing
inline constexpr uint32_t kCwStandardWpm = 20;
inline constexpr uint32_t kBaudotStandardCentibaud = 4545;
inline constexpr uint32_t kAsciiStandardCentibaud = 11000;

// One character at a speed in hundredths of a baud: RTTY's 7.5 bits, ASCII's 11.
inline constexpr uint64_t BaudotCharTimeUs(uint32_t centibaud) {
  return 750'000'000ull / centibaud;  // 1 start, 5 data, 1.5 stop bits
}
inline constexpr uint64_t AsciiCharTimeUs(uint32_t centibaud) {
  return 1'100'000'000ull / centibaud;  // 1 start, 7 data, 1 parity, 2 stop bits
}

}  // namespace tono
