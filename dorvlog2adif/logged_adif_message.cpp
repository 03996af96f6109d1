#include "dorvlog2adif/logged_adif_message.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace dorvlog {
namespace {

constexpr uint32_t kMagic = 0xadbccbda, kSchema = 2, kLoggedAdif = 12;

void PutNumber(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void PutBytes(std::string& out, std::string_view bytes) {
  PutNumber(out, static_cast<uint32_t>(bytes.size()));
  out += bytes;
}

}  // namespace

std::string LoggedAdifMessage(std::string_view id, std::string_view adif) {
  std::string out;
  PutNumber(out, kMagic);
  PutNumber(out, kSchema);
  PutNumber(out, kLoggedAdif);
  PutBytes(out, id);
  PutBytes(out, adif);
  return out;
}

int OpenUdp(const std::string& host, const std::string& port, std::string& reason) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (const int e = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); e != 0) {
    reason = ::gai_strerror(e);
    return -1;
  }
  int fd = -1;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      reason = std::strerror(errno);
      ::close(fd);
      fd = -1;
    } else if (fd < 0) {
      reason = std::strerror(errno);
    }
  }
  ::freeaddrinfo(found);
  return fd;
}

bool SendDatagram(int fd, std::string_view datagram, int wait_ms, std::string& reason) {
  // An error the last datagram brought back (ICMP port unreachable) would fail this send:
  // it belongs to that one, which was reported then.
  int stale = 0;
  socklen_t size = sizeof stale;
  ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &stale, &size);
  if (::send(fd, datagram.data(), datagram.size(), MSG_NOSIGNAL) < 0) {
    reason = std::strerror(errno);
    return false;
  }
  pollfd p{fd, 0, 0};  // POLLERR is always reported
  if (::poll(&p, 1, wait_ms) > 0 && (p.revents & POLLERR) != 0) {
    int error = 0;
    size = sizeof error;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
    if (error != 0) {
      reason = std::strerror(error);
      return false;
    }
  }
  return true;
}

}  // namespace dorvlog
