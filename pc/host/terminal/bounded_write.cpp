/*
 * Sends bytes with a non-blocking write and polls when the terminal is full, against one monotonic
 * deadline, so repeated partial writes cannot stretch the total wait.
 */
#include "pc/host/terminal/bounded_write.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

namespace pc::host {
namespace {

int64_t NowMs() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

}  // namespace

int OpenNonBlockingOutput(int fd) {
  char name[256];
  if (::isatty(fd) == 0 || ::ttyname_r(fd, name, sizeof name) != 0) return -1;
  return ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// The bound holds only if fd is non-blocking; otherwise write itself can hang before the deadline
// is checked.
size_t WriteWithin(int fd, const char* data, size_t length, int wait_ms) {
  const int64_t deadline = wait_ms > 0 ? NowMs() + wait_ms : 0;
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(fd, data + done, length - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) break;
    // With wait_ms 0 the deadline is 0, so left is negative and a full terminal ends the loop
    // without polling.
    const int64_t left = deadline - NowMs();
    if (left <= 0) break;
    struct pollfd p {
      fd, POLLOUT, 0
    };
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
  }
  return done;
}

}  // namespace pc::host
