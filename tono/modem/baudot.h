// The ITA2 (Baudot) code: five bits a character, the first bit on air in bit 0, and two
// shift states switched by LTRS and FIGS. The encoder puts the shifts in where the text
// needs them; the decoder follows them and, with unshift on space, falls back to
// letters at every space, as the unit's US-on-space switch asks.
//
// Figures follow ITA2, with "!", "&" and "#" in the three places ITA2 leaves to each
// country; "$", ";" and '"' have no place in it and are not sent.
#pragma once

#include <cstdint>

namespace tono::modem {

inline constexpr uint8_t kLtrs = 0x1F;
inline constexpr uint8_t kFigs = 0x1B;

class BaudotEncoder {
 public:
  explicit BaudotEncoder(bool us_on_space = false) : us_on_space_(us_on_space) {}
  // Writes the codes for c (a shift first when needed) and returns their number, 0 for
  // a character the code cannot carry. Lower-case letters go as capitals.
  int Encode(char c, uint8_t out[2]);
  // The next character starts from letters (the start of a transmission).
  void Reset() { figures_ = false; }

 private:
  bool us_on_space_;
  bool figures_ = false;
};

class BaudotDecoder {
 public:
  explicit BaudotDecoder(bool us_on_space = false) : us_on_space_(us_on_space) {}
  void SetUsOnSpace(bool on) { us_on_space_ = on; }
  // The character of a code in the present shift, or 0 for a shift or a code with no
  // character (NUL, the bell, who-are-you).
  char Decode(uint8_t code);
  void Reset() { figures_ = false; }

 private:
  bool us_on_space_;
  bool figures_ = false;
};

}  // namespace tono::modem
