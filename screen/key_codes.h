// KeyCode: one byte per user action. An ordinary key gives its character code; an
// extended key its scan code + 113 (mod 256), scan code 3 giving 127; the mouse gives
// the codes of Enter, Esc and F10 for its buttons and those of the arrows for movement;
// menu choices and help turn into the code of their short-cut key.
#pragma once

#include <cstdint>

namespace screen {

inline constexpr uint8_t kKeyNone = 0;  // no mouse event
inline constexpr uint8_t kKeyBackspace = 8;
inline constexpr uint8_t kKeyCtrlK = 11;
inline constexpr uint8_t kKeyEnter = 13;
inline constexpr uint8_t kKeyCtrlT = 20;
inline constexpr uint8_t kKeyEsc = 27;
inline constexpr uint8_t kKeyFirstPrintable = 32;
inline constexpr uint8_t kKeyLastPrintable = 126;
inline constexpr uint8_t kKeyExtendedScan3 = 127;
inline constexpr uint8_t kKeyAltQ = 129;
inline constexpr uint8_t kKeyAltW = 130;
inline constexpr uint8_t kKeyAltE = 131;
inline constexpr uint8_t kKeyAltP = 138;
inline constexpr uint8_t kKeyAltA = 143;
inline constexpr uint8_t kKeyAltS = 144;
inline constexpr uint8_t kKeyAltD = 145;
inline constexpr uint8_t kKeyAltF = 146;
inline constexpr uint8_t kKeyAltH = 148;
inline constexpr uint8_t kKeyAltK = 150;
inline constexpr uint8_t kKeyAltL = 151;
inline constexpr uint8_t kKeyAltX = 158;
inline constexpr uint8_t kKeyAltC = 159;
inline constexpr uint8_t kKeyAltB = 161;
inline constexpr uint8_t kKeyAltN = 162;
inline constexpr uint8_t kKeyF1 = 172;
inline constexpr uint8_t kKeyF2 = 173;
inline constexpr uint8_t kKeyF3 = 174;
inline constexpr uint8_t kKeyF4 = 175;
inline constexpr uint8_t kKeyF5 = 176;
inline constexpr uint8_t kKeyF6 = 177;
inline constexpr uint8_t kKeyF7 = 178;
inline constexpr uint8_t kKeyF8 = 179;
inline constexpr uint8_t kKeyF9 = 180;
inline constexpr uint8_t kKeyF10 = 181;
inline constexpr uint8_t kKeyUp = 185;
inline constexpr uint8_t kKeyPgUp = 186;
inline constexpr uint8_t kKeyLeft = 188;
inline constexpr uint8_t kKeyRight = 190;
inline constexpr uint8_t kKeyEnd = 192;
inline constexpr uint8_t kKeyDown = 193;
inline constexpr uint8_t kKeyPgDn = 194;
inline constexpr uint8_t kKeyIns = 195;
inline constexpr uint8_t kKeyDel = 196;
inline constexpr uint8_t kKeyCtrlF1 = 207;
inline constexpr uint8_t kKeyCtrlF3 = 209;
inline constexpr uint8_t kKeyCtrlF4 = 210;
inline constexpr uint8_t kKeyCtrlF5 = 211;
inline constexpr uint8_t kKeyCtrlF6 = 212;
inline constexpr uint8_t kKeyCtrlF7 = 213;
inline constexpr uint8_t kKeyCtrlF8 = 214;
inline constexpr uint8_t kKeyAltF1 = 217;
inline constexpr uint8_t kKeyAltF2 = 218;
inline constexpr uint8_t kKeyAltF3 = 219;
inline constexpr uint8_t kKeyAltF9 = 225;
inline constexpr uint8_t kKeyAltF10 = 226;
inline constexpr uint8_t kKeyCtrlLeft = 228;
inline constexpr uint8_t kKeyCtrlRight = 229;
inline constexpr uint8_t kKeyCtrlPgDn = 231;
inline constexpr uint8_t kKeyCtrlPgUp = 245;

// The mouse's button codes as MouseKey gives them.
inline constexpr uint8_t kMouseLeft = kKeyEnter;
inline constexpr uint8_t kMouseRight = kKeyEsc;
inline constexpr uint8_t kMouseBoth = kKeyF10;

// The codes that go to the type-ahead buffer in the main loop.
constexpr bool IsTypeAheadKey(uint8_t code) {
  return code == kKeyBackspace || code == kKeyEnter ||
         (code >= kKeyFirstPrintable && code <= kKeyLastPrintable);
}

}  // namespace screen
