// Reporting of DOS input/output errors. File operations run with automatic checking
// off; right after each one the caller asks ShowIoError, which takes the pending result
// and, when it is not 0, shows its text on the message line with the error beep for 2 s
// and returns true. A file error never ends the program; the caller decides.
#pragma once

#include <cstdint>

#include "pc/rt/pstring.h"

namespace dorv {

inline constexpr uint16_t kIoTextLength = 40;

// The text of an I/O result code: the fixed table, else "Error number " and the code.
pc::rt::PString<kIoTextLength> IoErrorText(uint16_t code);

bool ShowIoError();

}  // namespace dorv
