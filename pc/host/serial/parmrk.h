// The byte stream a tty gives with PARMRK set (and IGNPAR, IGNBRK, BRKINT and ISTRIP
// clear), turned back into received bytes with their line errors: FFh 00h x is the byte
// x received with a parity or framing error, FFh 00h 00h a break, FFh FFh a data byte
// FFh. Pure and incremental: a marker may be split across reads.
#pragma once

#include <cstdint>

namespace pc::host {

struct MarkedByte {
  uint8_t value = 0;
  bool error = false;  // parity or framing error (the tty does not say which)
  bool line_break = false;
  bool operator==(const MarkedByte&) const = default;
};

class ParmrkDecoder {
 public:
  // Takes one byte from the tty and returns how many received bytes it completes (0-2)
  // in out. An FFh that is followed by anything but FFh or 00h is taken as data, so
  // nothing the line carried is lost.
  int Feed(uint8_t in, MarkedByte (&out)[2]);
  // True while the start of a marker waits for its next byte.
  bool Pending() const { return state_ != State::kData; }

 private:
  enum class State : uint8_t { kData, kAfterFf, kAfterFf00 };
  State state_ = State::kData;
};

}  // namespace pc::host
