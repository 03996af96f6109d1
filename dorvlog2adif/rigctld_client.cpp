#include "dorvlog2adif/rigctld_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace dorvlog {
namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for the socket to be ready for `events`; false with reason on timeout or error.
bool Wait(int fd, short events, Clock::time_point deadline, std::string& reason) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int n = ::poll(&p, 1, MillisecondsLeft(deadline));
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) return true;
    reason = n == 0 ? "no answer in time" : std::strerror(errno);
    return false;
  }
}

int Connect(const std::string& host, const std::string& port, Clock::time_point deadline,
            std::string& reason) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int e = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); e != 0) {
    reason = ::gai_strerror(e);
    return -1;
  }
  int fd = -1;
  reason = "no address";
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) {
      reason = std::strerror(errno);
      continue;
    }
    int error = 0;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      error = errno;
      if (error == EINPROGRESS && Wait(fd, POLLOUT, deadline, reason)) {
        socklen_t size = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
      } else if (error == EINPROGRESS) {
        error = ETIMEDOUT;
      }
    }
    if (error != 0) {
      reason = std::strerror(error);
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  return fd;
}

// Sends a command and reads the number of lines its answer has.
bool Ask(int fd, const char* command, int lines, Clock::time_point deadline, std::string& answer,
         std::string& reason) {
  const std::size_t length = std::strlen(command);
  if (::send(fd, command, length, MSG_NOSIGNAL) != static_cast<ssize_t>(length)) {
    reason = std::strerror(errno);
    return false;
  }
  answer.clear();
  int seen = 0;
  while (seen < lines) {
    if (!Wait(fd, POLLIN, deadline, reason)) return false;
    char buffer[256];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      reason = n == 0 ? "rigctld closed the connection" : std::strerror(errno);
      return false;
    }
    for (ssize_t i = 0; i < n; ++i) seen += buffer[i] == '\n';
    answer.append(buffer, static_cast<std::size_t>(n));
    if (answer.rfind("RPRT ", 0) == 0) {
      reason = "rigctld answered " + answer.substr(0, answer.find('\n'));
      return false;
    }
  }
  return true;
}

}  // namespace

bool SplitHostPort(const std::string& text, std::string& host, std::string& port) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  host = text.substr(0, colon);
  port = text.substr(colon + 1);
  if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  for (char c : port) {
    if (c < '0' || c > '9') return false;
  }
  return !host.empty() && port.size() <= 5 && std::stoul(port) <= 65535 && std::stoul(port) > 0;
}

RigReading ReadRig(const std::string& host, const std::string& port, int timeout_ms) {
  RigReading reading;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  const int fd = Connect(host, port, deadline, reading.reason);
  if (fd < 0) return reading;
  std::string frequency, mode;
  if (Ask(fd, "f\n", 1, deadline, frequency, reading.reason) &&
      Ask(fd, "m\n", 2, deadline, mode, reading.reason)) {
    uint64_t hz = 0;
    std::size_t i = 0;
    for (; i < frequency.size() && frequency[i] >= '0' && frequency[i] <= '9'; ++i)
      hz = hz * 10 + static_cast<uint64_t>(frequency[i] - '0');
    // Some rigs give the frequency with decimals ("14080000.000000").
    if (i == 0 || (i < frequency.size() && frequency[i] != '\n' && frequency[i] != '.')) {
      reading.reason = "rigctld gave no frequency: " + frequency.substr(0, frequency.find('\n'));
    } else {
      reading.hz = hz;
      reading.mode = mode.substr(0, mode.find('\n'));
    }
  }
  ::close(fd);
  return reading;
}

}  // namespace dorvlog
