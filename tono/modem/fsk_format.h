// The tones and framing of an FSK signal, from the air settings. The tone pairs:
//
//   ESC T    shift    low tones (1-3)          high tones (4-6)
//            Hz       mark    space   Hz       mark    space   Hz
//   1 / 4    170      1275    1445             2125    2295
//   2 / 5    425      1275    1700             2125    2550
//   3 / 6    850      1275    2125             2125    2975
//
// the two standard pairs of amateur AFSK; the space tone is above the mark tone, and
// inversion swaps the two. A character is one start bit (space), the data bits, first
// bit first, and stop bits (mark): Baudot 5 data and 1.5 stop; ASCII 11 bits in all, 7
// data with the 8th place marking and two stop bits, or 8 data and two stop bits.
#pragma once

#include <cstdint>

#include "tono/air/air.h"

namespace tono::modem {

struct FskFormat {
  AirCode code = AirCode::kBaudot;
  double baud = 45.45;
  double mark_hz = 1275;
  double space_hz = 1445;
  int data_bits = 5;
  double stop_bits = 1.5;
  double FrameBits() const { return 1 + data_bits + stop_bits; }
};

double MarkHz(char tone_digit);
double ShiftHz(char tone_digit);
// The format the receiver (inverted = rx_inverted) or the transmitter uses.
FskFormat FormatOf(const AirSettings& settings, bool inverted);
// The frame's data bits for one ASCII character (the 8th place marks in 7-bit frames).
uint16_t AsciiFrameData(char c, int data_bits);

}  // namespace tono::modem
