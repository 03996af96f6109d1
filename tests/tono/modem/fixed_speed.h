// The air's settings the modem's tests and benchmarks start from: a code at a speed set
// (not measured from the signal) on an ESC T tone pair.
#pragma once

#include <cstdint>

#include "tono/air/air.h"

namespace tono::modem {

inline AirSettings FixedSpeed(AirCode code, uint32_t centibaud, char tones) {
  AirSettings s;
  s.code = code;
  s.speed_centibaud = centibaud;
  s.speed_auto = false;
  s.tone_digit = tones;
  return s;
}

}  // namespace tono::modem
