// The terminal key decoder on arbitrary input: the first byte of every chunk says how
// long after the previous chunk it arrives, the rest are the bytes a read returned.
// key_decoder.dict holds the sequences it starts from, mouse reports among them (both
// forms, with coordinates of 0, past the screen and beyond any int). Besides the
// sanitizers' checks:
// - every mouse report has a cell position of at least 1, 1;
// - bytes that arrive at the same moment decode the same whether they come in one read
//   or one by one;
// - once every timeout has passed nothing is pending.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/host/terminal/key_decoder.h"

namespace {

using pc::host::InputEvent;
using pc::host::KeyDecoder;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto flavour = static_cast<pc::host::TerminalFlavour>(data[0] % 3);
  const bool utf8 = (data[0] & 0x80) == 0;
  const bool esc_digit = (data[0] & 0x40) != 0;
  KeyDecoder whole({flavour, utf8, esc_digit}), split({flavour, utf8, esc_digit});
  std::vector<InputEvent> whole_out, split_out;
  uint64_t now_us = 0;
  size_t i = 1;
  while (i < size) {
    // Gaps of 0 to about 1 s, in steps that straddle the decoder's timeouts.
    now_us += static_cast<uint64_t>(data[i]) * 4'000;
    ++i;
    const size_t length = i < size ? 1 + data[i] % 16 : 0;
    ++i;
    const size_t end = i + length < size ? i + length : size;
    if (end <= i) break;
    const std::string_view chunk(reinterpret_cast<const char*>(data + i), end - i);
    whole.Feed(chunk, now_us, whole_out);
    split.Tick(now_us, split_out);
    for (char c : chunk) split.Feed(std::string_view(&c, 1), now_us, split_out);
    i = end;
  }
  now_us += 10'000'000;
  whole.Tick(now_us, whole_out);
  split.Tick(now_us, split_out);
  Check(!whole.Pending() && !split.Pending());
  Check(whole_out == split_out);
  for (const InputEvent& e : whole_out) {
    if (e.kind == InputEvent::Kind::kMouse) Check(e.mouse.column >= 1 && e.mouse.row >= 1);
    if (e.kind == InputEvent::Kind::kKey) Check(e.key != 0);
  }
  return 0;
}
