// libFuzzer target: terminal sizes and descriptions into the renderer (see
// renderer_entry.cpp).
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunRenderer(data, size);
  return 0;
}
