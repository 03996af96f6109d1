// The unit's side of the line towards the PC: what the unit has for the PC, in order,
// each byte with the time it became ready, sent at the line's 1200 bit/s. The unit
// sends only while the PC holds both DTR and RTS on; meanwhile it keeps up to
// kCapacity bytes and loses what comes beyond (the newest). A PC set to another speed
// or framing reads what a UART would make of the unit's characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

#include "pc/hw/serial_line.h"
#include "tono/unit/line_framing.h"

namespace tono {

class PcOutput {
 public:
  static constexpr std::size_t kCapacity = 4096;
  // 10 bits at 1200 bit/s, rounded up so the unit is never faster than its line.
  static constexpr uint64_t kCharTimeUs = 8334;

  void Push(uint64_t ready_us, uint8_t byte);
  void Push(uint64_t ready_us, std::string_view text);
  void Configure(const pc::LineSettings& settings) { pc_line_ = settings; }
  // Sending allowed (DTR and RTS on) from now_us.
  void SetFlow(bool allowed, uint64_t now_us);
  // The next byte that has reached the PC by now_us.
  bool Take(uint64_t now_us, pc::RxByte& out);
  // When the next byte reaches the PC; UINT64_MAX when none can.
  uint64_t NextUs() const;
  std::size_t size() const { return queue_.size(); }
  // The unit switched off: what it had for the PC is lost.
  void Drop();

 private:
  struct Ready {
    uint64_t ready_us;
    uint8_t byte;
  };

  std::deque<Ready> queue_;
  pc::LineSettings pc_line_ = kUnitLine;
  bool allowed_ = false;
  uint64_t line_free_us_ = 0;  // the line is busy with the previous byte until then
  pc::RxByte framed_[kMaxFramedBytes];
  int framed_count_ = 0;
  int framed_next_ = 0;
};

}  // namespace tono
