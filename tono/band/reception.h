// What a receiver makes of a signal on the air: the unit listening in its mode, or a
// station of the band listening in its own. A signal is copied in its own mode and, for
// RTTY and ASCII, at its speed (a receiver set to follow the speed copies any); other
// frequency-shift signals print as garble, except in AMTOR, which prints only a signal
// it is phased to; Morse and frequency shift never meet.
#pragma once

#include <cstdint>

#include "tono/air/air_mode.h"

namespace tono {

// A signal, or what a receiver listens for. speed: RTTY and ASCII in hundredths of a
// baud, CW in words per minute, AMTOR 0 (always 100 baud); for a receiver, 0 follows the
// signal's speed.
struct Emission {
  AirMode mode = AirMode::kRtty;
  uint32_t speed = 0;
};

enum class Reception : uint8_t { kCopy, kGarble, kNothing };

// How far a receiver's speed may be from the signal's, in percent, for clean copy.
inline constexpr uint32_t kSpeedTolerancePercent = 2;

Reception Receive(const Emission& listening, const Emission& signal);

}  // namespace tono
