// The unit's transmit side: the buffer that takes the PC's text (256 characters; CTS
// drops when fewer than 16 are free and comes back when it is less than half full),
// the texts the unit makes itself (test texts, CW identification), and the pace at
// which characters go on air.
//
// Pacing is set by the unit from its mode and AMTOR state:
// - kChars (BAUDOT, ASCII, CW): the first character keys the transmitter, one
//   character leaves per character time; a TAB taken from the buffer ends the over
//   (unkeys). An idle keyed RTTY transmitter stays keyed (it sends idle), a CW one
//   drops after kCwHangUs without text. A transmitter keyed only for the unit's own
//   text unkeys when that text is done.
// - kFecBlocks, kArqBlocks (AMTOR): keyed throughout; a block of up to 3 characters
//   leaves every 450 ms of the cycle that began with the transmission. A TAB ends it;
//   in ARQ a "+?" ends the block and hands the link over.
// - kHold: nothing leaves; the buffer keeps filling (AMTOR standby, call, IRS).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

namespace tono {

enum class Pacing : uint8_t { kHold, kChars, kFecBlocks, kArqBlocks };

// What one step put on air.
struct TxOut {
  char chars[3] = {};
  int count = 0;
  bool over_end = false;     // the over is over: TAB, CW hang time, own text done
  bool change_over = false;  // ARQ: "+?" went out, the other side sends next
};

class Transmitter {
 public:
  static constexpr std::size_t kBufferSize = 256;
  static constexpr std::size_t kCtsOffBelowFree = 16;
  static constexpr std::size_t kCtsOnBelowUsed = kBufferSize / 2;
  static constexpr uint64_t kCwHangUs = 2'000'000;

  // A character or TAB from the PC; false when the buffer is full and it is lost.
  bool Accept(uint64_t now_us, char c);
  // CAN: everything the PC sent and is not yet on air is dropped.
  void Clear();
  // Mode change or kill: buffer and own text dropped, transmitter unkeyed.
  void Reset();
  // Text the unit makes itself; cw marks Morse characters (CW identification).
  void QueueOwnText(uint64_t now_us, std::string_view text, bool cw);
  // Changes the pacing; a new block cycle starts when a block pacing begins. cw: the
  // character pacing is Morse, which drops the transmitter when the text runs out.
  void SetPacing(uint64_t now_us, Pacing pacing, uint64_t char_time_us, bool cw = false);

  Pacing pacing() const { return pacing_; }
  bool Keyed() const { return keyed_; }
  bool Cts() const { return cts_; }
  std::size_t Used() const { return buffer_.size(); }
  bool Empty() const { return buffer_.empty() && own_.empty(); }

  // When the next step is due; UINT64_MAX when nothing will go out by itself.
  uint64_t NextUs() const { return next_us_; }
  TxOut Step(uint64_t now_us);

 private:
  struct OwnChar {
    char c;
    bool cw;
  };

  bool HasText() const { return !buffer_.empty() || !own_.empty(); }
  uint64_t DurationOfNext() const;
  uint64_t NextBlockUs(uint64_t now_us) const;
  void Kick(uint64_t now_us, bool own);  // something to send has arrived
  void UpdateCts();
  TxOut StepChars(uint64_t now_us);
  TxOut StepBlock(uint64_t now_us);

  std::deque<char> buffer_;
  std::deque<OwnChar> own_;
  Pacing pacing_ = Pacing::kHold;
  uint64_t char_time_us_ = 165'000;
  bool keyed_ = false;
  bool cw_ = false;
  bool own_keying_ = false;  // keyed only for the unit's own text
  bool hang_ = false;        // CW: waiting out the hang time with nothing to send
  bool cts_ = true;
  uint64_t next_us_ = UINT64_MAX;
  uint64_t last_us_ = 0;          // when the last character left
  uint64_t block_origin_us_ = 0;  // start of the AMTOR cycle
  char prev_sent_ = 0;
};

}  // namespace tono
