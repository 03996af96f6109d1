// Text on fixed strings: appending that reports whether everything fit,
// and the decimal text of a number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pc/rt/pstring.h"

namespace dorv {

// Appends as much of text as fits; false when some of it did not.
template <std::size_t N>
bool AppendText(pc::rt::PString<N>& s, std::string_view text) {
  for (char c : text) {
    if (!s.Append(c)) return false;
  }
  return true;
}

// The decimal text of a number (up to 5 digits).
inline pc::rt::PString<5> DecimalText(uint16_t number) {
  char digits[5];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + number % 10);
    number = static_cast<uint16_t>(number / 10);
  } while (number != 0);
  pc::rt::PString<5> text;
  while (n > 0) text.Append(digits[--n]);
  return text;
}

}  // namespace dorv
