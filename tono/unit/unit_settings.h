// What the unit remembers while it is powered: its mode and every switch, code and call
// that the PC's commands set, and the speeds that follow from them. The unit powers up
// in BAUDOT with every switch off and no codes stored, which is what DORV777's
// initialisation assumes of it.
#pragma once

#include <cstdint>
#include <string>

#include "tono/air/air_mode.h"

namespace tono {

// The unit's modes, numbered as DORV777 numbers them.
enum class UnitMode : uint8_t { kAuto, kAscii, kBaudot, kAmtor, kAmtorL, kBitInv, kCw };

// What the AMTOR side of the unit is doing.
enum class AmtorState : uint8_t {
  kStandby,  // WAIT: listening, text held until a transmission starts
  kFec,      // sending FEC or SEL-FEC
  kCalling,  // ARQ call out, no answer yet
  kIss,      // ARQ link, this unit sends
  kIrs,      // ARQ link, the other station sends
};

struct UnitSettings {
  UnitMode mode = UnitMode::kBaudot;
  bool speed_auto = true;
  uint32_t speed_centibaud = 0;  // the speed set with ESC "S"; used when !speed_auto
  char tone_digit = '1';         // "1".."3" shifts 170/425/850 Hz low tones, "4".."6" high
  bool rx_inverted = false;
  bool tx_inverted = false;
  std::string bit_pattern = "00000";
  bool selcal_on = false;
  std::string selcal_on_code;
  std::string selcal_off_code;
  std::string station_call;
  std::string selfec_code;
  std::string arq_code;
  bool anti_noise = false;
  bool us_on_space = false;
  bool wru = false;
  bool lower_case = false;  // received letters shown in lower case
  bool amtor_delay = false;
  bool diddle = false;    // BAUDOT idle diddle
  bool k1 = false;        // the K1 switch, flipped by each ESC "K1"
  char line_digit = '1';  // ESC "L" + digit
};

bool IsAmtorMode(UnitMode mode);
bool IsTransmitMode(UnitMode mode);
AirMode AirModeOf(UnitMode mode);
const char* ModeName(UnitMode mode);

// The time one character takes on the air in the unit's present mode and speed (for
// AMTOR, the ARQ cycle carries three characters; see kAmtorBlockUs).
uint64_t CharTimeUs(const UnitSettings& settings);
uint32_t BaudotSpeedCentibaud(const UnitSettings& settings);

// The speed of an ESC "S" parameter ("045", "45.5", "110") in hundredths of a baud;
// 0 when it is not a speed the unit can run (below 30 or above 300 baud).
uint32_t ParseSpeedCentibaud(const std::string& text);

}  // namespace tono
