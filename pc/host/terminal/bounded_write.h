// Writing to a terminal that may have stopped reading (a stalled ssh link, a
// multiplexer that is stopped, Scroll Lock): the program must never hang in write.
//
// OpenNonBlockingOutput opens the terminal behind an output descriptor a second time,
// non-blocking, so the program's writes can give up without changing the descriptor the
// shell shares with us. WriteWithin writes what the terminal takes within a bounded wait
// and returns how much that was; it is async-signal-safe (write, poll, clock_gettime).
#pragma once

#include <cstddef>

namespace pc::host {

// A non-blocking descriptor of the terminal on fd, or -1 if fd is no terminal or it
// cannot be opened again.
int OpenNonBlockingOutput(int fd);

// Writes up to length bytes, waiting at most wait_ms in all for the terminal to take
// them (0: only what it takes at once). Returns the number written.
size_t WriteWithin(int fd, const char* data, size_t length, int wait_ms);

}  // namespace pc::host
