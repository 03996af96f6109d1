// The unit's command vocabulary and the program's model of the unit's state.
//
// Every command is a whole ESC string sent with SendTonoString, never through the
// type-ahead buffer. This module owns the link state (Receiving, TxEnabled, the option
// flags and the requests to the main loop); TonoMode itself is saved with the station
// settings. The unit is never asked anything: each operation sends and records.
// All waits here are plain delays: nothing is pumped while they run. The operations
// that change the mode or the direction of the link, and with it what the buffers and
// windows hold, are mode control's (dorv777/control/mode_control.h).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "pc/rt/pstring.h"

namespace dorv {

// Values of StationSettings::TonoMode (a byte of the set-up file).
enum TonoModeValue : uint8_t {
  kAuto = 0,
  kAscii = 1,
  kBaudot = 2,
  kAmtor = 3,
  kAmtorL = 4,
  kBitInv = 5,
  kCw = 6,
};
inline constexpr uint8_t kTonoModeCount = 7;

// Names on the status row, 7 characters each, by TonoMode.
inline constexpr std::array<std::string_view, kTonoModeCount> kTonoModeNames = {
    " AUTO  ", " ASCII ", "BAUDOT ", " AMTOR ", "AMTOR-L", "BIT-INV", "  CW   "};
// Mode commands after ESC, by TonoMode ("M2" is never used).
inline constexpr std::array<std::string_view, kTonoModeCount> kTonoModeCommands = {
    "M0", "M1", "M3", "M4", "M5", "M6", "M7"};

// Control bytes the unit acts on.
inline constexpr uint8_t kEsc = 27;
inline constexpr uint8_t kCan = 24;  // clear the unit's transmit buffer
inline constexpr uint8_t kTab = 9;   // end of transmission

// Plain pauses between commands.
inline constexpr uint16_t kCommandPause_ms = 125;
inline constexpr uint16_t kKillPause_ms = 1000;
inline constexpr uint16_t kBitInvertPause_ms = 1000;

struct LinkState {
  bool Receiving = true;
  bool TxEnabled = false;
  bool TypingCursor = true;
  bool WruOn = false;
  bool StatusDirty = false;           // the main loop redraws the Rx/Tx field
  bool ClearTxWindowPending = false;  // the main loop clears the type-ahead window
  pc::rt::PString<4> SpeedText;
  pc::rt::PString<5> BitInvertPattern{"00000"};
};
LinkState& link();
void ResetTonoCommands();

// Sends ESC + letters + parameter as one string; with closing_esc an ESC ends it (the
// stored-text commands "JC", "JD", "JE").
void SendTonoCommand(std::string_view letters, std::string_view parameter = {},
                     bool closing_esc = false);

// ASCII, BAUDOT, AMTOR and CW: the modes in which the operator types and sends.
bool IsTypingMode(uint8_t mode);
// The same for the current TonoMode.
bool IsTransmitMode();
void SetReceiveState(bool receiving);
void SwapPolarity();
void ToggleSelcal();
void ToggleAntiNoise();
void ToggleUsOnSpace();
void ToggleWru();
void SendQuickBrownFox();
void SendRyTest();
void SendCwIdentification();

}  // namespace dorv
