// libFuzzer target: DORV777.BFR of any length and content (see message_buffers_entry.cpp).
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunMessageBuffers(data, size);
  return 0;
}
