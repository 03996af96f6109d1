// libFuzzer target: DORV777.CFG of any length and content (see setup_file_entry.cpp).
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunSetupFile(data, size);
  return 0;
}
