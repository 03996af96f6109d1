// Playing and editing the message buffers F4-F8 (n 1 to 5).
//
// PlayMessageBuffer: in a transmit mode queues the buffer's text for sending (each CR LF
//   of it goes out as CR LF LF, the type-ahead buffer adding the LF of every CR);
//   an empty buffer, or a mode that does not transmit, gives the error beep.
// EditMessageBuffer: edits a copy of the buffer in the type-ahead window. Enter and the
//   characters 32-126 are appended while the text holds fewer than 149 characters (after
//   Enter an LF too, so a text never passes 150); Backspace erases on the current line
//   only; Del starts over; End keeps the text and writes DORV777.BFR, Esc drops it.
//   Anything else rings the bell. The background pumps keep going.
#pragma once

#include <cstdint>

namespace dorv {

void PlayMessageBuffer(uint8_t n);
void EditMessageBuffer(uint8_t n);

// The same for the dispatch table, one function per buffer.
template <uint8_t n>
void PlayMessageBufferOf() {
  PlayMessageBuffer(n);
}
template <uint8_t n>
void EditMessageBufferOf() {
  EditMessageBuffer(n);
}

}  // namespace dorv
