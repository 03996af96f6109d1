// libFuzzer target: DORV777.EXE of any contents for CONFIGDO (see config_block_entry.cpp).
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunConfigBlock(data, size);
  return 0;
}
