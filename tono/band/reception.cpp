/*
 * Compares modes first and looks at speeds only when the modes agree, so a mismatch of modes is
 * settled whatever the speeds are.
 */
#include "tono/band/reception.h"

namespace tono {
namespace {

bool SpeedMatters(AirMode mode) {
  return mode == AirMode::kRtty || mode == AirMode::kAscii;
}

bool CloseEnough(uint32_t listening, uint32_t signal) {
  const uint32_t apart = listening > signal ? listening - signal : signal - listening;
  // The tolerance is a share of the signal's speed: at 4545 a difference of 90 passes (9000 <=
  // 9090) and 91 does not.
  return uint64_t{apart} * 100 <= uint64_t{signal} * kSpeedTolerancePercent;
}

}  // namespace

Reception Receive(const Emission& listening, const Emission& signal) {
  if (listening.mode == signal.mode) {
    if (!SpeedMatters(signal.mode) || listening.speed == 0) return Reception::kCopy;
    return CloseEnough(listening.speed, signal.speed) ? Reception::kCopy : Reception::kGarble;
  }
  if (listening.mode == AirMode::kCw || signal.mode == AirMode::kCw) return Reception::kNothing;
  if (listening.mode == AirMode::kAmtor) return Reception::kNothing;
  return Reception::kGarble;
}

}  // namespace tono
