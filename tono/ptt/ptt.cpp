#include "tono/ptt/ptt.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tono::ptt {
namespace {

constexpr int kRigTimeoutMs = 500;

class NoPtt final : public Ptt {
 public:
  bool Set(bool, std::string&) override { return true; }
};

class SerialPtt final : public Ptt {
 public:
  SerialPtt(int fd, int line) : fd_(fd), line_(line) {}
  ~SerialPtt() override {
    std::string ignored;
    Set(false, ignored);
    close(fd_);
  }
  bool Set(bool on, std::string& error) override {
    int bits = line_;
    if (ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0) return true;
    error = std::string("PTT line: ") + std::strerror(errno);
    return false;
  }

 private:
  int fd_;
  int line_;
};

// Waits for fd to be ready for events; false on timeout or error.
bool WaitFor(int fd, short events, int timeout_ms) {
  pollfd pfd{fd, events, 0};
  int n = 0;
  do {
    n = poll(&pfd, 1, timeout_ms);
  } while (n < 0 && errno == EINTR);
  return n > 0 && (pfd.revents & (events | POLLHUP | POLLERR)) != 0;
}

int ConnectTcp(const std::string& host, const std::string& port, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int e = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); e != 0) {
    error = host + ":" + port + ": " + gai_strerror(e);
    return -1;
  }
  int fd = -1;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, a->ai_addr, a->ai_addrlen) != 0 &&
        (errno != EINPROGRESS || !WaitFor(fd, POLLOUT, kRigTimeoutMs))) {
      close(fd);
      fd = -1;
      continue;
    }
    int so_error = 0;
    socklen_t len = sizeof so_error;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &len);
    if (so_error != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) error = "rigctld at " + host + ":" + port + " does not answer";
  return fd;
}

class RigPtt final : public Ptt {
 public:
  RigPtt(std::string host, std::string port, int fd)
      : host_(std::move(host)), port_(std::move(port)), fd_(fd) {}
  ~RigPtt() override {
    std::string ignored;
    if (fd_ >= 0) {
      Set(false, ignored);
      close(fd_);
    }
  }
  bool Set(bool on, std::string& error) override {
    if (fd_ < 0) fd_ = ConnectTcp(host_, port_, error);
    if (fd_ < 0) return false;
    if (Command(on ? "T 1\n" : "T 0\n", error)) return true;
    close(fd_);  // the next call starts afresh
    fd_ = -1;
    return false;
  }

 private:
  bool Command(const char* command, std::string& error) {
    const std::size_t size = std::strlen(command);
    if (send(fd_, command, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) {
      error = "rigctld: " + std::string(std::strerror(errno));
      return false;
    }
    std::string reply;
    while (reply.find('\n') == std::string::npos) {
      if (!WaitFor(fd_, POLLIN, kRigTimeoutMs)) {
        error = "rigctld does not answer";
        return false;
      }
      char buffer[128];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) {
        error = "rigctld closed the connection";
        return false;
      }
      reply.append(buffer, static_cast<std::size_t>(n));
      if (reply.size() > 1024) break;
    }
    if (reply.rfind("RPRT 0", 0) == 0) return true;
    error = "rigctld refuses PTT: " + reply.substr(0, reply.find('\n'));
    return false;
  }

  std::string host_;
  std::string port_;
  int fd_;
};

}  // namespace

std::unique_ptr<Ptt> OpenPtt(const std::string& how, std::string& error) {
  if (how == "none" || how.empty()) return std::make_unique<NoPtt>();
  const auto colon = how.find(':');
  const std::string kind = how.substr(0, colon);
  const std::string rest = colon == std::string::npos ? "" : how.substr(colon + 1);
  if ((kind == "rts" || kind == "dtr") && !rest.empty()) {
    const int fd = open(rest.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      error = "PTT port " + rest + ": " + std::strerror(errno);
      return nullptr;
    }
    termios tio{};
    if (tcgetattr(fd, &tio) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
      error = "PTT port " + rest + ": " +
              (errno == EWOULDBLOCK ? "in use by another program" : "not a serial port");
      close(fd);
      return nullptr;
    }
    auto ptt = std::make_unique<SerialPtt>(fd, kind == "rts" ? TIOCM_RTS : TIOCM_DTR);
    if (!ptt->Set(false, error)) return nullptr;
    return ptt;
  }
  if (kind == "rig") {
    const auto last = rest.rfind(':');
    if (last == std::string::npos || last == 0 || last + 1 == rest.size()) {
      error = "--ptt rig:HOST:PORT, e.g. rig:localhost:4532";
      return nullptr;
    }
    const std::string host = rest.substr(0, last);
    const std::string port = rest.substr(last + 1);
    const int fd = ConnectTcp(host, port, error);
    if (fd < 0) return nullptr;
    auto ptt = std::make_unique<RigPtt>(host, port, fd);
    if (!ptt->Set(false, error)) return nullptr;
    return ptt;
  }
  error = "--ptt " + how + ": use none, rts:DEVICE, dtr:DEVICE or rig:HOST:PORT";
  return nullptr;
}

}  // namespace tono::ptt
