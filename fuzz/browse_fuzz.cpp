// libFuzzer target: browse mode over any ring and any keys (see browse_entry.cpp).
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunBrowse(data, size);
  return 0;
}
