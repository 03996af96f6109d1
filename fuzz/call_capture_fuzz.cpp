// libFuzzer target: the call capture and the selective-call code (see
// call_capture_entry.cpp).
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunCallCapture(data, size);
  return 0;
}
