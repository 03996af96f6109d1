// libFuzzer target: keys and mouse events into the menus and their entry fields (see
// menu_keys_entry.cpp).
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunMenuKeys(data, size);
  return 0;
}
