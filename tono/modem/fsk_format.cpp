#include "tono/modem/fsk_format.h"

#include <cmath>
#include <utility>

namespace tono::modem {
namespace {

int ToneIndex(char tone_digit) {
  return tone_digit >= '1' && tone_digit <= '6' ? tone_digit - '1' : 0;
}

}  // namespace

double MarkHz(char tone_digit) {
  return ToneIndex(tone_digit) < 3 ? 1275.0 : 2125.0;
}

double ShiftHz(char tone_digit) {
  static constexpr double kShifts[] = {170.0, 425.0, 850.0};
  return kShifts[ToneIndex(tone_digit) % 3];
}

FskFormat FormatOf(const AirSettings& settings, bool inverted) {
  FskFormat f;
  f.code = settings.code;
  f.baud = settings.speed_centibaud / 100.0;
  if (f.baud < 30 || f.baud > 300) f.baud = settings.code == AirCode::kAscii ? 110.0 : 45.45;
  // "45", "45.5", "57", "74" stand for the amateur speeds the unit's field cannot spell.
  if (f.baud >= 44.9 && f.baud <= 45.6) f.baud = 45.45;
  for (const double standard : {56.88, 74.2}) {
    if (std::abs(f.baud - standard) < standard * 0.005) f.baud = standard;
  }
  f.mark_hz = MarkHz(settings.tone_digit);
  f.space_hz = f.mark_hz + ShiftHz(settings.tone_digit);
  if (inverted) std::swap(f.mark_hz, f.space_hz);
  if (settings.code == AirCode::kAscii) {
    f.data_bits = settings.ascii_bits == 8 ? 8 : 7;
    f.stop_bits = f.data_bits == 8 ? 2 : 3;
  }
  return f;
}

uint16_t AsciiFrameData(char c, int data_bits) {
  const auto byte = static_cast<uint8_t>(c);
  return data_bits == 8 ? byte : static_cast<uint16_t>(byte & 0x7F);
}

}  // namespace tono::modem
