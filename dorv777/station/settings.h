// The station settings and their set-up file DORV777.CFG: one fixed 63-byte record
// (UTC offset, own call, SELCAL codes, SEL-FEC and ARQ codes, tone digit, switches and
// the last mode), read once at start-up and written only on "Save Set Up". The file's
// path is fixed at start-up as StartDir + "DORV777.CFG", so a later change of the
// current directory never moves it.
//
// A record from the file is never trusted: a file shorter than 63 bytes leaves every
// default in force (SetupFound false); of a longer one the first 63 bytes are used; a
// length byte beyond its field's room is cut to the room; a value out of its range
// (UtcOffset outside -12..+11, ToneDigit outside "1".."6", a switch byte other than 0
// or 1, TonoMode above 6) is replaced by that field's default.
//
// Without a set-up file the UTC offset starts from the host's: the environment's TZ
// (the host sets it to its offset now, "UTC-1"), when it is in -12..+11.
//
// Also here: the four short warnings for a setting that a command needs
// (WarnIf...NotSet, true when shown).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/rt/files.h"
#include "pc/rt/pstring.h"

namespace dorv {

// A signed 16-bit integer stored little-endian in two bytes, so the record keeps its
// exact file layout without padding; reads and assignments work as with int16_t.
struct LeInt16 {
  uint8_t bytes[2] = {0, 0};

  LeInt16() = default;
  LeInt16(int16_t v) { *this = v; }  // NOLINT: behaves as the integer it stores
  LeInt16& operator=(int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    bytes[0] = static_cast<uint8_t>(u & 0xFF);
    bytes[1] = static_cast<uint8_t>(u >> 8);
    return *this;
  }
  operator int16_t() const {  // NOLINT
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
  }
};

inline constexpr int16_t kMinUtcOffset = -12;
inline constexpr int16_t kMaxUtcOffset = 11;
inline constexpr uint8_t kMaxTonoMode = 6;

// DORV777.CFG, byte for byte. The initialisers are the built-in defaults.
struct StationSettings {
  LeInt16 UtcOffset = int16_t{0};   // hours to add to local time for UTC
  pc::rt::PString<10> StationCall;  // upper case
  pc::rt::PString<16> SelcalOnCode;
  pc::rt::PString<16> SelcalOffCode;
  pc::rt::PString<4> SelFecCode{"CQCQ"};
  pc::rt::PString<4> ArqCode;
  char ToneDigit = '1';  // "1".."6"
  bool AutoCall = true;
  bool AntiNoise = false;
  bool UsOnSpace = true;
  bool WordMode = true;  // type-ahead sends by word (true) or character
  uint8_t TonoMode = 2;  // BAUDOT
};
static_assert(sizeof(bool) == 1);
static_assert(sizeof(StationSettings) == 63);
static_assert(offsetof(StationSettings, UtcOffset) == 0);
static_assert(offsetof(StationSettings, StationCall) == 2);
static_assert(offsetof(StationSettings, SelcalOnCode) == 13);
static_assert(offsetof(StationSettings, SelcalOffCode) == 30);
static_assert(offsetof(StationSettings, SelFecCode) == 47);
static_assert(offsetof(StationSettings, ArqCode) == 52);
static_assert(offsetof(StationSettings, ToneDigit) == 57);
static_assert(offsetof(StationSettings, AutoCall) == 58);
static_assert(offsetof(StationSettings, AntiNoise) == 59);
static_assert(offsetof(StationSettings, UsOnSpace) == 60);
static_assert(offsetof(StationSettings, WordMode) == 61);
static_assert(offsetof(StationSettings, TonoMode) == 62);

inline constexpr uint16_t kSetupRecordSize = sizeof(StationSettings);

struct SetupState {
  StationSettings Settings;
  bool SetupFound = false;
  pc::rt::PString<255> SetupFileName;  // StartDir + "DORV777.CFG", fixed by LoadSetup
  pc::rt::File SetupFile;
};
SetupState& setup_state();
void ResetSettings();

inline StationSettings& Settings() {
  return setup_state().Settings;
}
inline bool SetupFound() {
  return setup_state().SetupFound;
}

// Decodes a record as read from the file into settings, field by field, under the rules
// above. Used by LoadSetup; open for tests and fuzzing.
void DecodeStationSettings(const uint8_t (&record)[kSetupRecordSize], StationSettings& out);

void LoadSetup();
void SaveSetup();

bool WarnIfArqCodeNotSet();
bool WarnIfStationCallNotSet();
bool WarnIfSelcalOnCodeNotSet();
bool WarnIfSelcalOffCodeNotSet();

}  // namespace dorv
