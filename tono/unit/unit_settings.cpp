/*
 * Sorts the unit's modes into groups and works out the speeds that follow from the settings.
 * CharTimeUs maps the mode to an air mode with AirModeOf; CW and AMTOR have fixed character times,
 * while ASCII and RTTY take theirs from BaudotSpeedCentibaud. Speeds are in hundredths of a baud,
 * and 0 means no speed, both as a refusal from ParseSpeedCentibaud and as a stored value.
 */
#include "tono/unit/unit_settings.h"

namespace tono {

bool IsAmtorMode(UnitMode mode) {
  return mode == UnitMode::kAmtor || mode == UnitMode::kAmtorL;
}

// AMTOR-L counts as an AMTOR mode but not as a transmit mode, so the two tests are not
// interchangeable.
bool IsTransmitMode(UnitMode mode) {
  return mode == UnitMode::kAscii || mode == UnitMode::kBaudot || mode == UnitMode::kAmtor ||
         mode == UnitMode::kCw;
}

AirMode AirModeOf(UnitMode mode) {
  switch (mode) {
    case UnitMode::kAscii:
      return AirMode::kAscii;
    case UnitMode::kCw:
      return AirMode::kCw;
    case UnitMode::kAmtor:
    case UnitMode::kAmtorL:
      return AirMode::kAmtor;
    case UnitMode::kAuto:
    case UnitMode::kBaudot:
    case UnitMode::kBitInv:
      break;
  }
  return AirMode::kRtty;
}

const char* ModeName(UnitMode mode) {
  switch (mode) {
    case UnitMode::kAuto:
      return "AUTO";
    case UnitMode::kAscii:
      return "ASCII";
    case UnitMode::kBaudot:
      return "BAUDOT";
    case UnitMode::kAmtor:
      return "AMTOR";
    case UnitMode::kAmtorL:
      return "AMTOR-L";
    case UnitMode::kBitInv:
      return "BIT-INV";
    case UnitMode::kCw:
      return "CW";
  }
  return "BAUDOT";
}

// A stored speed of 0 falls back to the mode's standard speed, so callers never get 0 from an
// unset value.
uint32_t BaudotSpeedCentibaud(const UnitSettings& settings) {
  if (!settings.speed_auto && settings.speed_centibaud != 0) return settings.speed_centibaud;
  return settings.mode == UnitMode::kAscii ? kAsciiStandardCentibaud : kBaudotStandardCentibaud;
}

uint64_t CharTimeUs(const UnitSettings& settings) {
  switch (AirModeOf(settings.mode)) {
    case AirMode::kCw:
      return kCwCharUs;
    case AirMode::kAmtor:
      return kAmtorBlockUs / 3;
    case AirMode::kAscii:
      return AsciiCharTimeUs(BaudotSpeedCentibaud(settings));
    case AirMode::kRtty:
      break;
  }
  return BaudotCharTimeUs(BaudotSpeedCentibaud(settings));
}

uint32_t ParseSpeedCentibaud(const std::string& text) {
  uint32_t whole = 0;
  uint32_t hundredths = 0;
  uint32_t scale = 10;
  bool point = false;
  bool digits = false;
  for (char c : text) {
    if (c == '.') {
      if (point) return 0;
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      const auto d = static_cast<uint32_t>(c - '0');
      if (!point) {
        whole = whole * 10 + d;
      } else if (scale > 0) {
        // The first decimal counts tens and the second ones, after which scale is 0 and further
        // decimals are dropped: "45.5" gives 45 * 100 + 50 = 4550.
        hundredths += d * scale;
        scale /= 10;
      }
    } else {
      return 0;
    }
  }
  if (!digits || whole < 30 || whole > 300) return 0;
  return whole * 100 + hundredths;
}

}  // namespace tono
