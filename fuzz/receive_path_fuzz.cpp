// libFuzzer target: bytes from the serial line into DORV777's receive window (see
// receive_path_entry.cpp).
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunReceivePath(data, size);
  return 0;
}
