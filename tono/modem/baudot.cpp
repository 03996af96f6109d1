#include "tono/modem/baudot.h"

namespace tono::modem {
namespace {

// Indexed by code; 0 where the shift has no character.
constexpr char kLetters[32] = {0,   'E', '\n', 'A', ' ', 'S', 'I', 'U', '\r', 'D', 'R',
                               'J', 'N', 'F',  'C', 'K', 'T', 'Z', 'L', 'W',  'H', 'Y',
                               'P', 'Q', 'O',  'B', 'G', 0,   'M', 'X', 'V',  0};
constexpr char kFigures[32] = {0,   '3', '\n', '-', ' ', '\'', '8', '7', '\r', 0,   '4',
                               0,   ',', '!',  ':', '(', '5',  '+', ')', '2',  '#', '6',
                               '0', '1', '9',  '?', '&', 0,    '.', '/', '=',  0};

int Find(const char (&table)[32], char c) {
  for (int code = 0; code < 32; ++code) {
    if (table[code] == c) return code;
  }
  return -1;
}

}  // namespace

int BaudotEncoder::Encode(char c, uint8_t out[2]) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c == 0) return 0;
  int count = 0;
  const int letter = Find(kLetters, c);
  const int figure = Find(kFigures, c);
  if (letter < 0 && figure < 0) return 0;
  const bool either = letter >= 0 && figure >= 0;  // space, CR, LF
  if (!either) {
    const bool need_figures = letter < 0;
    if (need_figures != figures_) {
      out[count++] = need_figures ? kFigs : kLtrs;
      figures_ = need_figures;
    }
  }
  out[count++] = static_cast<uint8_t>(either || !figures_ ? letter : figure);
  if (c == ' ' && us_on_space_) figures_ = false;
  return count;
}

char BaudotDecoder::Decode(uint8_t code) {
  code &= 0x1F;
  if (code == kLtrs) {
    figures_ = false;
    return 0;
  }
  if (code == kFigs) {
    figures_ = true;
    return 0;
  }
  const char c = figures_ ? kFigures[code] : kLetters[code];
  if (c == ' ' && us_on_space_) figures_ = false;
  return c;
}

}  // namespace tono::modem
