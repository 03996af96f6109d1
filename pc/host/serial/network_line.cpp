#include "pc/host/serial/network_line.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

#include "pc/host/serial/serial_tty.h"

namespace pc::host {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

std::string ConnectFailureReason(int error_number) {
  switch (error_number) {
    case ECONNREFUSED:
      return "connection refused";
    case ETIMEDOUT:
      return "no answer";
    case ENETUNREACH:
    case EHOSTUNREACH:
    case EHOSTDOWN:
      return "host unreachable";
    default:
      return OpenFailureReason(error_number);
  }
}

bool IsLostError(int e) {
  return e != EAGAIN && e != EWOULDBLOCK && e != EINTR;
}

int NewSocket(int family) {
  return ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// Single characters go out at once: the line is interactive, and slow besides.
void TuneSocket(int fd) {
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
}

// The result of a connect that was in progress: 0, an errno value, or EINPROGRESS.
int ConnectResult(int fd, int wait_ms) {
  struct pollfd p {
    fd, POLLOUT, 0
  };
  const int ready = ::poll(&p, 1, wait_ms);
  if (ready < 0) return errno == EINTR ? EINPROGRESS : errno;
  if (ready == 0) return EINPROGRESS;
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
  return error;
}

}  // namespace

AddressParse ParseNetworkAddress(std::string_view text, NetworkAddress& address, std::string& why) {
  std::string_view rest;
  if (StartsWithNoCase(text, "rfc2217://")) {
    address.kind = NetworkAddress::Kind::kRfc2217;
    rest = text.substr(10);
  } else if (StartsWithNoCase(text, "tcp://")) {
    address.kind = NetworkAddress::Kind::kTcp;
    rest = text.substr(6);
  } else {
    return AddressParse::kNotNetwork;
  }
  address.text = std::string(text);
  std::string_view host;
  std::string_view port;
  if (!rest.empty() && rest.front() == '[') {
    const size_t close = rest.find(']');
    if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':') {
      why = "not HOST:PORT (an IPv6 address goes in brackets: [::1]:2001)";
      return AddressParse::kBad;
    }
    host = rest.substr(1, close - 1);
    port = rest.substr(close + 2);
  } else {
    const size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos || rest.find(':') != colon) {
      why = "not HOST:PORT (an IPv6 address goes in brackets: [::1]:2001)";
      return AddressParse::kBad;
    }
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
  }
  if (host.empty()) {
    why = "no host";
    return AddressParse::kBad;
  }
  for (char c : host) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7F || c == '/' || c == '@') {
      why = "not a host name or address";
      return AddressParse::kBad;
    }
  }
  unsigned number = 0;
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
  if (port.empty() || ec != std::errc() || end != port.data() + port.size() || number < 1 ||
      number > 65535) {
    why = "the port is not a number from 1 to 65535";
    return AddressParse::kBad;
  }
  address.host = std::string(host);
  address.port = static_cast<uint16_t>(number);
  return AddressParse::kOk;
}

NetworkLine::~NetworkLine() {
  Close();
}

bool NetworkLine::Open(const NetworkAddress& address, std::string& why) {
  Close();
  address_ = address;
  gone_ = false;
  next_reconnect_us_ = 0;
  struct addrinfo hints {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_ADDRCONFIG;
  struct addrinfo* found = nullptr;
  const std::string port = std::to_string(address.port);
  const int looked = ::getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found);
  if (looked != 0) {
    why = looked == EAI_NONAME || looked == EAI_NODATA
              ? "host not found"
              : std::string("host not found (") + ::gai_strerror(looked) + ")";
    return false;
  }
  int error = ECONNREFUSED;
  for (const struct addrinfo* a = found; a != nullptr; a = a->ai_next) {
    const int fd = NewSocket(a->ai_family);
    if (fd < 0) {
      error = errno;
      continue;
    }
    error = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
    if (error == EINPROGRESS) {
      error = ConnectResult(fd, static_cast<int>(kOpenTimeoutUs / 1000));
      if (error == EINPROGRESS) error = ETIMEDOUT;
    }
    if (error != 0) {
      ::close(fd);
      continue;
    }
    std::memcpy(&peer_, a->ai_addr, a->ai_addrlen);
    peer_size_ = static_cast<socklen_t>(a->ai_addrlen);
    fd_ = fd;
    break;
  }
  ::freeaddrinfo(found);
  if (fd_ < 0) {
    why = ConnectFailureReason(error);
    return false;
  }
  Connected(0);
  return true;
}

void NetworkLine::Connected(uint64_t now_us) {
  connecting_ = false;
  TuneSocket(fd_);
  FdReplaced();
  tx_.clear();
  data_.clear();
  left_on_socket_ = false;
  if (rfc2217()) {
    client_.Start(now_us, tx_);
    client_.Configure(settings_, tx_);
    client_.SetControl(dtr_, rts_, tx_);
  }
  FlushTx();
}

void NetworkLine::CloseSocket() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  connecting_ = false;
  FdReplaced();
}

void NetworkLine::Close() {
  CloseSocket();
  tx_.clear();
}

void NetworkLine::Gone(const std::string& why) {
  if (gone_) return;
  gone_ = true;
  next_reconnect_us_ = 0;
  Close();
  if (on_gone) on_gone(address_.text, why);
}

void NetworkLine::StartReconnect(uint64_t now_us) {
  if (next_reconnect_us_ == 0) next_reconnect_us_ = now_us + kReconnectIntervalUs;
  if (now_us < next_reconnect_us_) return;
  next_reconnect_us_ = now_us + kReconnectIntervalUs;
  const int fd = NewSocket(peer_.ss_family);
  if (fd < 0) return;
  const int error =
      ::connect(fd, reinterpret_cast<const struct sockaddr*>(&peer_), peer_size_) == 0 ? 0 : errno;
  if (error != 0 && error != EINPROGRESS) {
    ::close(fd);
    return;
  }
  fd_ = fd;
  connecting_ = true;
  connect_started_us_ = now_us;
  FdReplaced();
  if (error == 0) FinishReconnect(now_us);
}

void NetworkLine::FinishReconnect(uint64_t now_us) {
  const int error = ConnectResult(fd_, 0);
  if (error == EINPROGRESS) {
    if (now_us - connect_started_us_ >= kReconnectTimeoutUs) CloseSocket();
    return;
  }
  if (error != 0) {
    CloseSocket();
    return;
  }
  gone_ = false;
  next_reconnect_us_ = 0;
  Connected(now_us);
  if (on_back) on_back(address_.text);
}

void NetworkLine::Configure(const LineSettings& settings) {
  settings_ = settings;
  if (!connected() || !rfc2217()) return;
  client_.Configure(settings, tx_);
  FlushTx();
}

void NetworkLine::SetControl(bool dtr, bool rts) {
  dtr_ = dtr;
  rts_ = rts;
  if (!connected() || !rfc2217()) return;
  client_.SetControl(dtr, rts, tx_);
  FlushTx();
}

ModemLines NetworkLine::Modem() const {
  if (!connected()) return {};
  ModemLines lines = rfc2217() ? client_.Modem() : ModemLines{true, true, false, true};
  if (tx_.size() > kTxBacklogForCts) lines.cts = false;
  return lines;
}

bool NetworkLine::Receive(uint64_t now_us, RxByte& out) {
  (void)now_us;
  if (rx_.empty()) return false;
  out = rx_.front();
  rx_.pop_front();
  return true;
}

void NetworkLine::Transmit(uint64_t now_us, uint8_t byte) {
  (void)now_us;
  if (!connected()) return;  // the byte is lost, as on a cut line
  if (tx_.size() >= kTxQueueLimit) return;
  if (rfc2217()) {
    TelnetComPort::AppendData(&byte, 1, tx_);
  } else {
    tx_.push_back(static_cast<char>(byte));
  }
  FlushTx();
}

void NetworkLine::FlushTx() {
  while (connected() && !tx_.empty()) {
    const ssize_t done = ::send(fd_, tx_.data(), tx_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (done < 0) {
      if (errno == EINTR) continue;
      if (!IsLostError(errno)) return;  // the server's window is full: later
      Gone("connection lost");
      return;
    }
    tx_.erase(0, static_cast<size_t>(done));
  }
}

uint64_t NetworkLine::NextEventUs() const {
  return rx_.empty() ? kNever : 0;
}

int NetworkLine::PollFd() const {
  return connected() && rx_.size() < kRxQueueLimit ? fd_ : -1;
}

uint64_t NetworkLine::WakeLimitUs() const {
  const auto until = [this](uint64_t at) { return at > last_pump_us_ ? at - last_pump_us_ : 1; };
  if (gone_ && !connecting_) return next_reconnect_us_ == 0 ? 1 : until(next_reconnect_us_);
  if (connecting_ || !tx_.empty()) return kWritePollUs;
  if (connected() && rfc2217() && client_.NextCheckUs() != kNever) {
    return until(client_.NextCheckUs());
  }
  return kNever;
}

void NetworkLine::Pump(uint64_t now_us) {
  last_pump_us_ = now_us;
  short waited = 0;
  const bool from_wait = TakeWaitResult(waited);
  bool fresh = false;
  if (gone_) {
    if (!connecting_) StartReconnect(now_us);
    if (connecting_) FinishReconnect(now_us);
    if (!connected()) return;
    fresh = true;
  }
  if (fd_ < 0) return;
  FlushTx();
  ReadAvailable(now_us, !from_wait || fresh || left_on_socket_, waited);
  if (connected() && rfc2217()) {
    client_.Tick(now_us);
    PassReports();
  }
}

void NetworkLine::PassReports() {
  ComPortClient::Report report;
  while (client_.TakeReport(report)) {
    if (on_report) on_report(address_.text, report.text, report.problem);
  }
}

void NetworkLine::ReadAvailable(uint64_t now_us, bool ask_host, short waited) {
  left_on_socket_ = false;
  if (!ask_host && (waited & (POLLIN | POLLHUP | POLLERR)) == 0) return;
  while (connected() && rx_.size() < kRxQueueLimit) {
    uint8_t buf[1024];
    const size_t room = kRxQueueLimit - rx_.size();
    const size_t want = room < sizeof buf ? room : sizeof buf;
    const ssize_t n = ::recv(fd_, buf, want, MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (!IsLostError(errno)) return;
      Gone("connection lost");
      return;
    }
    if (n == 0) {
      Gone("connection closed by the server");
      return;
    }
    if (rfc2217()) {
      data_.clear();
      client_.Feed(now_us, buf, static_cast<size_t>(n), data_, tx_);
      for (char c : data_) rx_.push_back({static_cast<uint8_t>(c)});
    } else {
      for (ssize_t i = 0; i < n; ++i) rx_.push_back({buf[i]});
    }
    if (static_cast<size_t>(n) < want) {
      FlushTx();  // the negotiation's answers
      return;
    }
  }
  FlushTx();
  // The queue is full and the socket was not found empty.
  left_on_socket_ = connected();
}

}  // namespace pc::host
