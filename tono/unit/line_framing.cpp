#include "tono/unit/line_framing.h"

namespace tono {
namespace {

int ParityBits(pc::Parity parity) {
  return parity == pc::Parity::kNone ? 0 : 1;
}

bool ParityBit(pc::Parity parity, uint32_t data, int data_bits) {
  int ones = 0;
  for (int i = 0; i < data_bits; ++i) ones += (data >> i) & 1u;
  switch (parity) {
    case pc::Parity::kOdd:
      return (ones % 2) == 0;
    case pc::Parity::kEven:
      return (ones % 2) == 1;
    case pc::Parity::kMark:
      return true;
    case pc::Parity::kSpace:
    case pc::Parity::kNone:
      break;
  }
  return false;
}

// The sent frame, one level per sender bit; the line is high after it.
struct Frame {
  bool bits[16] = {};
  int count = 0;
  bool Level(int index) const { return index < 0 || index >= count || bits[index]; }
};

Frame BuildFrame(uint8_t byte, const pc::LineSettings& s) {
  Frame f;
  f.bits[f.count++] = false;  // start
  for (int i = 0; i < s.data_bits; ++i) f.bits[f.count++] = ((byte >> i) & 1u) != 0;
  if (s.parity != pc::Parity::kNone) f.bits[f.count++] = ParityBit(s.parity, byte, s.data_bits);
  for (int i = 0; i < s.stop_bits; ++i) f.bits[f.count++] = true;
  return f;
}

}  // namespace

bool MatchesUnitLine(const pc::LineSettings& settings) {
  return settings.baud == kUnitLine.baud && settings.data_bits == kUnitLine.data_bits &&
         settings.parity == kUnitLine.parity;
}

int ReframeByte(uint8_t byte, const pc::LineSettings& sender, const pc::LineSettings& receiver,
                pc::RxByte out[kMaxFramedBytes]) {
  if (sender.baud == 0 || receiver.baud == 0) return 0;
  const Frame frame = BuildFrame(byte, sender);
  // Time in units of 1 / (2 * sender baud * receiver baud) s: a sender bit lasts
  // 2 * receiver baud units, a receiver bit 2 * sender baud.
  const uint64_t sent_bit = 2ull * receiver.baud;
  const uint64_t read_bit = 2ull * sender.baud;
  auto level = [&](uint64_t t) { return frame.Level(static_cast<int>(t / sent_bit)); };
  const uint64_t frame_end = static_cast<uint64_t>(frame.count) * sent_bit;
  const int data_bits = receiver.data_bits;
  const int parity_bits = ParityBits(receiver.parity);

  int produced = 0;
  uint64_t hunt_from = 0;  // the receiver looks for a falling edge from here
  bool line_seen_high = true;
  while (produced < kMaxFramedBytes) {
    // Find the next high-to-low edge at a sender bit boundary at or after hunt_from.
    uint64_t edge = UINT64_MAX;
    for (uint64_t k = (hunt_from + sent_bit - 1) / sent_bit; k * sent_bit < frame_end; ++k) {
      const uint64_t t = k * sent_bit;
      const bool before_high = t == 0 ? true : level(t - 1);
      if (!before_high) continue;
      if (t > hunt_from || line_seen_high) {
        if (!level(t)) {
          edge = t;
          break;
        }
      }
    }
    if (edge == UINT64_MAX) break;
    auto sample = [&](int bit) {
      return level(edge + static_cast<uint64_t>(bit) * read_bit + read_bit / 2);
    };
    if (sample(0)) {  // a glitch, not a start bit
      hunt_from = edge + read_bit / 2 + 1;
      line_seen_high = true;
      continue;
    }
    uint32_t value = 0;
    bool all_low = true;
    for (int i = 0; i < data_bits; ++i) {
      if (sample(1 + i)) {
        value |= 1u << i;
        all_low = false;
      }
    }
    pc::RxByte rx;
    rx.value = static_cast<uint8_t>(value);
    if (parity_bits != 0) {
      const bool p = sample(1 + data_bits);
      if (p) all_low = false;
      rx.parity_error = p != ParityBit(receiver.parity, value, data_bits);
    }
    const int stop_index = 1 + data_bits + parity_bits;
    const bool stop = sample(stop_index);
    rx.framing_error = !stop;
    rx.break_detected = all_low && !stop;
    out[produced++] = rx;
    hunt_from = edge + static_cast<uint64_t>(stop_index) * read_bit + read_bit / 2;
    line_seen_high = stop;
  }
  return produced;
}

}  // namespace tono
