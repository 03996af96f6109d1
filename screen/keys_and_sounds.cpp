// Keys, beeps and the two small string functions.
#include "pc/rt/console.h"
#include "screen/screen.h"

namespace screen {
namespace {

constexpr uint8_t kExtendedCtrl2 = 3;  // the NUL key, Ctrl-2
constexpr uint8_t kCodeCtrl2 = 127;
constexpr uint8_t kExtendedCodeBias = 113;

// Returns with the speaker still sounding, so two calls in a row run together without a gap and
// the caller must end with NoSound.
void Tone(uint16_t hz, uint16_t duration_ms) {
  pc::rt::Sound(hz);
  pc::rt::Delay(duration_ms);
}

}  // namespace

void ShortBeep() {
  Tone(750, 75);
  pc::rt::NoSound();
}

void ErrorBeep() {
  Tone(1000, 75);
  Tone(500, 75);
  pc::rt::NoSound();
}

void Tick() {
  Tone(100, 10);
  pc::rt::NoSound();
}

void FlushKeyboard() {
  while (pc::rt::KeyPressed()) pc::rt::ReadKey();
}

uint8_t ReadKeyCode() {
  // A zero byte announces an extended key, whose code needs a second read.
  const auto ch = static_cast<uint8_t>(pc::rt::ReadKey());
  if (ch != 0) return ch;
  const auto extended = static_cast<uint8_t>(pc::rt::ReadKey());
  if (extended == kExtendedCtrl2) return kCodeCtrl2;
  // Scan code 59 gives 172, kKeyF1; the cast keeps 8 bits, so 143 would give 0.
  return static_cast<uint8_t>(extended + kExtendedCodeBias);
}

pc::rt::PString<255> RepeatChar(char c, uint8_t count) {
  pc::rt::PString<255> s;
  // The largest count, 255, just fills the string, so no Append fails.
  for (uint8_t i = 0; i < count; ++i) s.Append(c);
  return s;
}

void UpperCaseString(std::string& s) {
  for (char& c : s) c = UpCase(c);
}

}  // namespace screen
