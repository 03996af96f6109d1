// libFuzzer target: the host runner's environment table (see host_env_entry.cpp).
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunHostEnvironment(data, size);
  return 0;
}
