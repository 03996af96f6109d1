// libFuzzer target: decoded keys into the line editor (see line_editor_entry.cpp).
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunLineEditor(data, size);
  return 0;
}
