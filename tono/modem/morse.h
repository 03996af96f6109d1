// The Morse code of the characters the unit keys: letters, figures and the usual
// punctuation, each as its elements ('.' a dot, '-' a dash). Lower-case letters key
// as capitals; a character with no Morse is not sent.
#pragma once

#include <string_view>

namespace tono::modem {

// The elements of c, empty when Morse has no sign for it.
std::string_view MorseOf(char c);
// The character whose elements these are, 0 for none.
char CharOfMorse(std::string_view elements);

}  // namespace tono::modem
