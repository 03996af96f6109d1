// libFuzzer target: DORV.LOG through the log viewer's page reader and search (see
// log_pages_entry.cpp).
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunLogPages(data, size);
  return 0;
}
