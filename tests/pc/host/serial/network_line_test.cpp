// The network line on loopback sockets of the test's own; time is what the test says.
#include "pc/host/serial/network_line.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace pc::host {
namespace {

TEST(ParseNetworkAddress, ReadsTheTwoSchemesAndRefusesMalformedOnes) {
  struct Case {
    const char* text;
    AddressParse result;
    NetworkAddress::Kind kind;
    const char* host;
    uint16_t port;
  } cases[] = {
      {"rfc2217://radio-pi:2001", AddressParse::kOk, NetworkAddress::Kind::kRfc2217, "radio-pi",
       2001},
      {"RFC2217://10.0.0.5:7000", AddressParse::kOk, NetworkAddress::Kind::kRfc2217, "10.0.0.5",
       7000},
      {"tcp://[::1]:65535", AddressParse::kOk, NetworkAddress::Kind::kTcp, "::1", 65535},
      {"/dev/ttyUSB0", AddressParse::kNotNetwork, {}, "", 0},
      {"sim", AddressParse::kNotNetwork, {}, "", 0},
      {"rfc2217://radio-pi", AddressParse::kBad, {}, "", 0},
      {"rfc2217://:2001", AddressParse::kBad, {}, "", 0},
      {"rfc2217://radio-pi:0", AddressParse::kBad, {}, "", 0},
      {"rfc2217://radio-pi:65536", AddressParse::kBad, {}, "", 0},
      {"rfc2217://radio-pi:20x1", AddressParse::kBad, {}, "", 0},
      {"tcp://::1:2001", AddressParse::kBad, {}, "", 0},
      {"tcp://[::1:2001", AddressParse::kBad, {}, "", 0},
      {"rfc2217://user@radio-pi:2001", AddressParse::kBad, {}, "", 0},
      {"rfc2217://radio\x1b[2J:2001", AddressParse::kBad, {}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    NetworkAddress address;
    std::string why;
    EXPECT_EQ(ParseNetworkAddress(c.text, address, why), c.result);
    EXPECT_EQ(why.empty(), c.result != AddressParse::kBad);
    if (c.result != AddressParse::kOk) continue;
    EXPECT_EQ(address.kind, c.kind);
    EXPECT_EQ(address.host, c.host);
    EXPECT_EQ(address.port, c.port);
    EXPECT_EQ(address.text, c.text);
  }
}

// A listening socket on loopback, on a port chosen once and kept across restarts.
class Listener {
 public:
  Listener() { Listen(0); }
  ~Listener() {
    DropPeer();
    Stop();
  }
  void Listen(uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // A small window, so that a server that stops reading is soon full.
    const int window = 4096;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(fd_, 2), 0);
    socklen_t size = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
  }
  void Stop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool Accept() {
    struct pollfd p {
      fd_, POLLIN, 0
    };
    if (::poll(&p, 1, 2000) != 1) return false;
    peer_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    return peer_ >= 0;
  }
  void DropPeer() {
    if (peer_ >= 0) ::close(peer_);
    peer_ = -1;
  }
  // What the line sent so far, waiting up to first_wait_ms for the first of it.
  std::string Read(int first_wait_ms = 2000) {
    std::string got;
    struct pollfd p {
      peer_, POLLIN, 0
    };
    while (::poll(&p, 1, got.empty() ? first_wait_ms : 50) == 1) {
      char buf[4096];
      const ssize_t n = ::recv(peer_, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(::send(peer_, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  }
  uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  int peer_ = -1;
  uint16_t port_ = 0;
};

NetworkAddress Address(NetworkAddress::Kind kind, uint16_t port) {
  NetworkAddress address;
  std::string why;
  const std::string scheme = kind == NetworkAddress::Kind::kTcp ? "tcp" : "rfc2217";
  ParseNetworkAddress(scheme + "://127.0.0.1:" + std::to_string(port), address, why);
  return address;
}

// Pumps the line until done() or a host second has gone (the connect and the bytes
// travel on the host's loopback).
template <typename Done>
bool PumpUntil(NetworkLine& line, uint64_t& now_us, Done done) {
  for (int i = 0; i < 200 && !done(); ++i) {
    line.Pump(now_us);
    struct pollfd p {
      line.PollFd(), POLLIN, 0
    };
    ::poll(&p, p.fd >= 0 ? 1 : 0, 5);
  }
  return done();
}

TEST(NetworkLine, ARefusedConnectionIsSaidAtOpen) {
  uint16_t port = 0;
  {
    Listener gone;
    port = gone.port();
  }
  NetworkLine line;
  std::string why;
  EXPECT_FALSE(line.Open(Address(NetworkAddress::Kind::kRfc2217, port), why));
  EXPECT_EQ(why, "connection refused");
  EXPECT_EQ(line.Modem(), ModemLines{});
}

TEST(NetworkLine, ALostConnectionComesBackWithItsSettings) {
  Listener server;
  NetworkLine line;
  std::vector<std::string> heard;
  line.on_gone = [&](const std::string& name, const std::string& why) {
    heard.push_back("gone " + name + ": " + why);
  };
  line.on_back = [&](const std::string& name) { heard.push_back("back " + name); };
  std::string why;
  ASSERT_TRUE(line.Open(Address(NetworkAddress::Kind::kRfc2217, server.port()), why)) << why;
  ASSERT_TRUE(server.Accept());
  line.Configure({1200, 8, Parity::kNone, 1});
  line.SetControl(true, true);
  EXPECT_EQ(server.Read().substr(0, 3), std::string("\xff\xfb\x00", 3)) << "the negotiation opens";
  uint64_t now_us = 1'000;
  // The server agrees: the settings follow, the baud rate first.
  server.Send("\xff\xfd\x2c");
  line.Pump(now_us);
  std::string settings;
  ASSERT_TRUE(PumpUntil(line, now_us, [&] {
    settings += server.Read(0);
    return settings.find("\xff\xfa\x2c\x0b") != std::string::npos;
  }));
  EXPECT_EQ(settings.substr(0, 10), std::string("\xff\xfa\x2c\x01\x00\x00\x04\xb0\xff\xf0", 10));

  server.DropPeer();
  server.Stop();
  ASSERT_TRUE(PumpUntil(line, now_us, [&] { return line.gone(); }));
  const std::string name = "rfc2217://127.0.0.1:" + std::to_string(server.port());
  ASSERT_EQ(heard, std::vector<std::string>{"gone " + name + ": connection closed by the server"});
  EXPECT_EQ(line.Modem(), ModemLines{});
  line.Transmit(now_us, 'x');  // lost, as on a cut line

  // Tried once a second, at the same address, without waiting.
  server.Listen(server.port());
  now_us += NetworkLine::kReconnectIntervalUs;
  line.Pump(now_us);  // sets the time of the next try
  now_us += NetworkLine::kReconnectIntervalUs;
  ASSERT_TRUE(PumpUntil(line, now_us, [&] { return line.connected(); }));
  ASSERT_TRUE(server.Accept());
  EXPECT_EQ(heard.back(), "back " + name);
  server.Send("\xff\xfd\x2c");
  settings.clear();
  ASSERT_TRUE(PumpUntil(line, now_us, [&] {
    settings += server.Read(0);
    return settings.find("\xff\xfa\x2c\x0b") != std::string::npos;
  }));
  EXPECT_NE(settings.find(std::string("\xff\xfa\x2c\x01\x00\x00\x04\xb0\xff\xf0", 10)),
            std::string::npos)
      << "the speed sent again";
  EXPECT_NE(settings.find("\xff\xfa\x2c\x05\x08\xff\xf0"), std::string::npos) << "DTR on again";
  EXPECT_EQ(settings.find('x'), std::string::npos) << "a byte sent while gone stays lost";
}

TEST(NetworkLine, AStalledServerHoldsCtsOffAndNeverBlocks) {
  Listener server;
  NetworkLine line;
  std::string why;
  ASSERT_TRUE(line.Open(Address(NetworkAddress::Kind::kTcp, server.port()), why)) << why;
  ASSERT_TRUE(server.Accept());
  EXPECT_TRUE(line.Modem().cts) << "raw TCP has no CTS of its own";
  // The server reads nothing: the kernel's buffers fill, then the line's queue.
  bool cts_dropped = false;
  int sent = 0;
  for (; sent < 4'000'000 && !cts_dropped; ++sent) {
    line.Transmit(0, static_cast<uint8_t>('a' + sent % 26));
    cts_dropped = !line.Modem().cts;
  }
  EXPECT_TRUE(cts_dropped) << sent;
  const std::string first = server.Read();
  ASSERT_GE(first.size(), 26u);
  EXPECT_EQ(first.substr(0, 26), "abcdefghijklmnopqrstuvwxyz") << "in order";
}

}  // namespace
}  // namespace pc::host
