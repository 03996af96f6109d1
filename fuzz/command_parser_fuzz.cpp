// libFuzzer target: the unit stand-in's command parser on the bytes the PC might send
// (see command_parser_entry.cpp).
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunCommandParser(data, size);
  return 0;
}
