// The host's error numbers as the DOS error codes a real drive gives for the same
// failure (the table in dos.h), for the drives and the child processes on the host.
#pragma once

#include <cstdint>

namespace pc::dos {

uint16_t ErrnoToDos(int err);

}  // namespace pc::dos
