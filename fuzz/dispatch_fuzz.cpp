// libFuzzer target: decoded keys into DORV777 (see dispatch_entry.cpp).
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunDispatch(data, size);
  return 0;
}
