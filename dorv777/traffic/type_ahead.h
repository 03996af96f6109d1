// The type-ahead transmit buffer: 3000 characters, circular, positions 1-3000.
//
// Typed keys and canned texts enter through PutTypeAhead / FeedTypeAhead and are echoed
// in the type-ahead window (screen columns 2-79, rows 17-24, lines of at most 77
// characters, a partial word moved to the next line). PumpTransmit, called on every idle
// pass, sends one released character while TxEnabled holds and the unit asserts CTS. In
// word mode a word is released (committed) only when a space or line end follows it.
// Waiting text is never overwritten: a character is refused while there is no room for
// it and the line end or wrap it may bring.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace dorv {

inline constexpr uint16_t kTypeAheadSize = 3000;
// Free space below which every character beeps and the warning shows.
inline constexpr uint16_t kTypeAheadLowWater = 15;
// The most positions one character can take: itself plus a CR LF of a line end or wrap.
inline constexpr uint16_t kTypeAheadMaxPerChar = 3;
// Kept free for the end-of-over TAB: other characters stop this much earlier.
inline constexpr uint16_t kTypeAheadTabRoom = kTypeAheadMaxPerChar;
// Printable characters on one line of the type-ahead window.
inline constexpr uint8_t kTaLineLength = 77;

inline constexpr uint8_t kTaWindowLeft = 2, kTaWindowRight = 79;
inline constexpr uint8_t kTaWindowTop = 17, kTaWindowBottom = 24;

struct TypeAheadState {
  std::array<char, kTypeAheadSize> TypeAheadBuffer{};  // position p at [p - 1]
  uint16_t TaWriteIndex = 1;                           // last position written
  uint16_t TaSendIndex = 1;                            // last position handed to the port
  uint16_t TaCommitIndex = 1;                          // last position released for sending
  uint8_t TaColumn = 0;  // printable characters on the current window line
  bool TaFullShown = false;
};
TypeAheadState& type_ahead();
void ResetTypeAhead();

void PutTypeAhead(char ch);
// PutTypeAhead would refuse a character now, or warn that the buffer is full: a mode
// that does not transmit, or free space below the low-water mark.
bool TypeAheadRefusing();
void FeedTypeAhead(std::string_view text);
uint16_t TypeAheadFree();
void CommitTypeAhead();
void PumpTransmit();
void TypeAheadBackspace();
void WrapTypeAheadLine();
// The buffer part of ClearTxBuffer: indexes to 1, column 0, warning cleared.
void EmptyTypeAhead();
void ShowTypeAheadFull();
void ClearTypeAheadFull();

}  // namespace dorv
