// libFuzzer target: DOS names into host paths (see dos_names_entry.cpp).
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunDosNames(data, size);
  return 0;
}
