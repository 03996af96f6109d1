// Mode control: changing the unit's mode and the direction of the link, and clearing
// what the buffers and windows hold when either changes.
//
// SelectMode sends the mode command (with the polarity swap and the K1 toggle that a
// change between the mode groups needs), clears the transmit side, sets the cursor for
// typing or not and redraws the mode field. KillTransmitter ends a transmission at once
// (the unit's buffer cleared), TogglePtt is F2 (AMTOR: the change-over text), and
// EndTransmission queues the end-of-over TAB behind the text. ClearTxBuffer and
// ClearRxBuffer empty the type-ahead buffer and the receive ring with their windows.
#pragma once

#include <cstdint>

namespace dorv {

void SelectMode(uint8_t mode);
void ClearTxBuffer();
void KillTransmitter();
void TogglePtt();
void EndTransmission();
void ClearRxBuffer();

}  // namespace dorv
