// The PARMRK decoder on arbitrary tty bytes. Besides the sanitizers' checks: it never
// gives more bytes than it took, and marking its output again the way the tty does and
// decoding that gives the same output.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/host/serial/parmrk.h"

namespace {

using pc::host::MarkedByte;
using pc::host::ParmrkDecoder;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

std::vector<MarkedByte> Decode(const std::vector<uint8_t>& in) {
  ParmrkDecoder d;
  std::vector<MarkedByte> out;
  for (uint8_t b : in) {
    MarkedByte got[2];
    const int n = d.Feed(b, got);
    Check(n >= 0 && n <= 2);
    for (int k = 0; k < n; ++k) out.push_back(got[k]);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> in(data, data + size);
  const std::vector<MarkedByte> out = Decode(in);
  Check(out.size() <= in.size());
  std::vector<uint8_t> marked;
  for (const MarkedByte& b : out) {
    Check(!(b.error && b.line_break));
    if (b.line_break) {
      marked.insert(marked.end(), {0xFF, 0x00, 0x00});
    } else if (b.error) {
      marked.insert(marked.end(), {0xFF, 0x00, b.value});
    } else if (b.value == 0xFF) {
      marked.insert(marked.end(), {0xFF, 0xFF});
    } else {
      marked.push_back(b.value);
    }
  }
  const std::vector<MarkedByte> again = Decode(marked);
  // An error mark on byte 00h reads back as a break: the tty's own ambiguity.
  Check(again.size() == out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i].error && out[i].value == 0) {
      Check(again[i].line_break);
    } else {
      Check(again[i] == out[i]);
    }
  }
  return 0;
}
