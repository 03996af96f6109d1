// libFuzzer target: bytes from an RFC 2217 server into the network COM port's client
// (see com_port_entry.cpp).
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunComPortClient(data, size);
  return 0;
}
