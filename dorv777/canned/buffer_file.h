// The five message buffers (F4-F8) and their file DORV777.BFR in StartDir: one record of
// exactly 755 bytes, five length-prefixed texts of at most 150 characters, the whole room
// of each written. A line end inside a text is CR LF.
//
// LoadMessageBuffers (start-up): a missing, short or unreadable file gives five empty
//   buffers, silently. A length byte above 150 is cut to 150.
// SaveMessageBuffers: the new record is written completely to DORV777.$$$ beside the old
//   file first, and only then replaces DORV777.BFR; a failed write (a full disk, a
//   write-protected drive) leaves the old file as it was, removes the half-written one
//   and is shown with ShowIoError. Returns whether the file now holds the buffers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/rt/pstring.h"

namespace dorv {

inline constexpr uint8_t kMessageBufferCount = 5;
inline constexpr uint8_t kMessageBufferLength = 150;

using MessageText = pc::rt::PString<kMessageBufferLength>;
// DORV777.BFR, byte for byte.
using MessageBufferRecord = std::array<MessageText, kMessageBufferCount>;
static_assert(sizeof(MessageText) == 151);
static_assert(sizeof(MessageBufferRecord) == 755);
static_assert(offsetof(MessageText, chars) == 1);

inline constexpr uint16_t kMessageBufferRecordSize = sizeof(MessageBufferRecord);

struct MessageBufferState {
  MessageBufferRecord MessageBuffers;
};
MessageBufferState& message_buffers();
void ResetMessageBuffers();

// Buffer n, 1 (F4) to 5 (F8).
MessageText& MessageBuffer(uint8_t n);

// Decodes a record as read from the file, the length bytes cut to the room. Used by
// LoadMessageBuffers; open for tests and fuzzing.
void DecodeMessageBuffers(const uint8_t (&record)[kMessageBufferRecordSize],
                          MessageBufferRecord& out);

void LoadMessageBuffers();
bool SaveMessageBuffers();

}  // namespace dorv
