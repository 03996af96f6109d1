// BIOS key words of the US keyboard: the scan codes a real PC's BIOS puts beside each
// character, and the extended codes of the function and cursor keys.
#include <stdexcept>
#include <string>

#include "tests/harness/harness.h"

namespace harness::key {
namespace {

// Scan codes of the function keys F1-F12 in one shift state: F1-F10 run on from a base,
// F11 and F12 sit apart.
uint16_t FunctionKey(int n, uint8_t f1_scan, uint8_t f11_scan) {
  if (n >= 1 && n <= 10) return Make(static_cast<uint8_t>(f1_scan + n - 1), 0);
  if (n == 11 || n == 12) return Make(static_cast<uint8_t>(f11_scan + n - 11), 0);
  throw std::invalid_argument("no function key F" + std::to_string(n));
}

// Scan code of the key that carries letter a-z.
uint8_t LetterScan(char lower) {
  static constexpr uint8_t kScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                         0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                         0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  return kScans[lower - 'a'];
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

uint16_t F(int n) {
  return FunctionKey(n, 0x3B, 0x85);
}
uint16_t ShiftF(int n) {
  return FunctionKey(n, 0x54, 0x87);
}
uint16_t CtrlF(int n) {
  return FunctionKey(n, 0x5E, 0x89);
}
uint16_t AltF(int n) {
  return FunctionKey(n, 0x68, 0x8B);
}

uint16_t Alt(char c) {
  c = Lower(c);
  if (c >= 'a' && c <= 'z') return Make(LetterScan(c), 0);
  if (c >= '1' && c <= '9') return Make(static_cast<uint8_t>(0x78 + (c - '1')), 0);
  if (c == '0') return Make(0x81, 0);
  if (c == '-') return Make(0x82, 0);
  if (c == '=') return Make(0x83, 0);
  throw std::invalid_argument(std::string("no Alt key for '") + c + "'");
}

uint16_t Ctrl(char c) {
  c = Lower(c);
  if (c >= 'a' && c <= 'z') return Make(LetterScan(c), static_cast<uint8_t>(c - 'a' + 1));
  throw std::invalid_argument(std::string("no Ctrl key for '") + c + "'");
}

uint16_t Char(char c) {
  switch (c) {
    case '\r':
    case '\n':
      return kEnter;
    case '\t':
      return kTab;
    case '\b':
      return kBackspace;
    case 27:
      return kEsc;
    default:
      break;
  }
  const auto ch = static_cast<uint8_t>(c);
  const char lower = Lower(c);
  if (lower >= 'a' && lower <= 'z') return Make(LetterScan(lower), ch);
  if (c >= '1' && c <= '9') return Make(static_cast<uint8_t>(0x02 + (c - '1')), ch);
  // The rest by the key that carries them, unshifted and shifted.
  static constexpr struct {
    char plain, shifted;
    uint8_t scan;
  } kKeys[] = {{'0', ')', 0x0B},  {'-', '_', 0x0C}, {'=', '+', 0x0D},  {'[', '{', 0x1A},
               {']', '}', 0x1B},  {';', ':', 0x27}, {'\'', '"', 0x28}, {'`', '~', 0x29},
               {'\\', '|', 0x2B}, {',', '<', 0x33}, {'.', '>', 0x34},  {'/', '?', 0x35},
               {' ', ' ', 0x39},  {'!', '!', 0x02}, {'@', '@', 0x03},  {'#', '#', 0x04},
               {'$', '$', 0x05},  {'%', '%', 0x06}, {'^', '^', 0x07},  {'&', '&', 0x08},
               {'*', '*', 0x09},  {'(', '(', 0x0A}};
  for (const auto& k : kKeys) {
    if (c == k.plain || c == k.shifted) return Make(k.scan, ch);
  }
  throw std::invalid_argument("no key types character " + std::to_string(ch));
}

}  // namespace harness::key
