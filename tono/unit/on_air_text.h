// The characters each kind of signal can carry, and how the unit echoes what it sends.
// Baudot (RTTY and AMTOR) and Morse have capitals, figures and a few signs only; a
// character outside the alphabet is not sent. The echo to the PC shows a line end as
// CR LF, whether the text had CR, LF or both.
#pragma once

#include <cstdint>

#include "tono/unit/unit_settings.h"

namespace tono {

// The character as it goes out in this kind of signal; false when it cannot.
bool OnAirChar(AirMode mode, uint8_t in, char& out);

// Turns characters sent on air into the bytes echoed to the PC.
class EchoFormatter {
 public:
  // Writes 0 to 2 bytes to out and returns their number.
  int Format(char c, char out[2]);
  void Reset() { after_cr_ = false; }

 private:
  bool after_cr_ = false;
};

}  // namespace tono
