// What a receiver set to one speed and framing makes of a character sent with another:
// the sender's frame (start bit, data bits from bit 0, parity, stop bits, then a quiet
// line) sampled in the middle of each of the receiver's bit times, as a UART does.
// Equal settings give the character back; a mismatch gives garbage with framing or
// parity errors, or several characters, or none. Each character is taken on its own
// quiet line, so a frame that a slow receiver stretches over the next character reads
// the quiet line instead.
#pragma once

#include <cstdint>

#include "pc/hw/serial_line.h"

namespace tono {

inline constexpr int kMaxFramedBytes = 4;

// The characters the receiver assembles from one sent character; returns how many
// (0 to kMaxFramedBytes). A speed of 0 on either side passes nothing.
int ReframeByte(uint8_t byte, const pc::LineSettings& sender, const pc::LineSettings& receiver,
                pc::RxByte out[kMaxFramedBytes]);

// The unit's own side of the line: 1200 bit/s, 8 data bits, no parity, 1 stop bit.
inline constexpr pc::LineSettings kUnitLine{1200, 8, pc::Parity::kNone, 1};

// True when a receiver with these settings reads the unit's characters as sent (the
// number of stop bits does not matter to a receiver).
bool MatchesUnitLine(const pc::LineSettings& settings);

}  // namespace tono
