#include "tono/modem/morse.h"

namespace tono::modem {
namespace {

struct Sign {
  char c;
  std::string_view elements;
};

constexpr Sign kSigns[] = {
    {'A', ".-"},     {'B', "-..."},    {'C', "-.-."},   {'D', "-.."},    {'E', "."},
    {'F', "..-."},   {'G', "--."},     {'H', "...."},   {'I', ".."},     {'J', ".---"},
    {'K', "-.-"},    {'L', ".-.."},    {'M', "--"},     {'N', "-."},     {'O', "---"},
    {'P', ".--."},   {'Q', "--.-"},    {'R', ".-."},    {'S', "..."},    {'T', "-"},
    {'U', "..-"},    {'V', "...-"},    {'W', ".--"},    {'X', "-..-"},   {'Y', "-.--"},
    {'Z', "--.."},   {'0', "-----"},   {'1', ".----"},  {'2', "..---"},  {'3', "...--"},
    {'4', "....-"},  {'5', "....."},   {'6', "-...."},  {'7', "--..."},  {'8', "---.."},
    {'9', "----."},  {'.', ".-.-.-"},  {',', "--..--"}, {'?', "..--.."}, {'/', "-..-."},
    {'=', "-...-"},  {'+', ".-.-."},   {'-', "-....-"}, {'(', "-.--."},  {')', "-.--.-"},
    {':', "---..."}, {'\'', ".----."}, {'"', ".-..-."}, {'@', ".--.-."},
};

}  // namespace

std::string_view MorseOf(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const Sign& s : kSigns) {
    if (s.c == c) return s.elements;
  }
  return {};
}

char CharOfMorse(std::string_view elements) {
  if (elements.empty()) return 0;
  for (const Sign& s : kSigns) {
    if (s.elements == elements) return s.c;
  }
  return 0;
}

}  // namespace tono::modem
