// A serial port of the virtual PC on a port that another machine shares over the
// network: the UART's line side (SerialLine) and a host input (HostSource) at once.
//
//   rfc2217://HOST:PORT  Telnet with COM-PORT-OPTION (RFC 2217), as ser2net serves a
//                        port: speed, framing, DTR and RTS go to the far port, CTS,
//                        DSR, RI and DCD come back (com_port_client.h)
//   tcp://HOST:PORT      the bytes alone: no settings, no modem lines; CTS, DSR and DCD
//                        read as on, as on a pty
//
// Open resolves the host and connects, waiting at most kOpenTimeoutUs, before the
// program runs, so a host that is not there or a refused connection is said at once.
// From then on nothing waits: the socket is non-blocking, what the server does not take
// is queued (up to kTxQueueLimit, then dropped, as on a cut line), and while more than
// kTxBacklogForCts bytes wait, CTS reads off, so a stalled network holds the sender
// back as the unit's own CTS does.
//
// A connection that is lost makes the line quiet (nothing received, sent bytes dropped,
// the modem lines off) and the owner hears of it once through on_gone. From then on the
// same address, as resolved at Open, is tried once a second without waiting; when it
// answers, the line's speed, framing, DTR and RTS are sent again and on_back is called.
// What the server refuses comes through on_report.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "pc/host/serial/com_port_client.h"
#include "pc/hw/serial_line.h"
#include "pc/machine/machine.h"

namespace pc::host {

struct NetworkAddress {
  enum class Kind : uint8_t { kRfc2217, kTcp };
  Kind kind = Kind::kRfc2217;
  std::string host;  // a name or an address; an IPv6 address without its brackets
  uint16_t port = 0;
  std::string text;  // as the user wrote it
};

enum class AddressParse : uint8_t { kNotNetwork, kOk, kBad };
// Reads "rfc2217://HOST:PORT" or "tcp://HOST:PORT" (the scheme in any case, an IPv6
// host in brackets). kNotNetwork for anything else (a device path); kBad, with why, for
// one of those schemes without a host or a port from 1 to 65535.
AddressParse ParseNetworkAddress(std::string_view text, NetworkAddress& address, std::string& why);

class NetworkLine : public SerialLine, public HostSource {
 public:
  static constexpr uint64_t kOpenTimeoutUs = 5'000'000;
  static constexpr uint64_t kReconnectIntervalUs = 1'000'000;
  // A reconnect that has not been answered by then is given up, until the next try.
  static constexpr uint64_t kReconnectTimeoutUs = 3'000'000;
  // While a connect or unsent bytes wait, the idle wait looks this often (it watches
  // the socket for input only).
  static constexpr uint64_t kWritePollUs = 10'000;
  static constexpr size_t kRxQueueLimit = 4096;
  static constexpr size_t kTxQueueLimit = 8192;
  static constexpr size_t kTxBacklogForCts = 64;

  NetworkLine() = default;
  ~NetworkLine() override;
  NetworkLine(const NetworkLine&) = delete;
  NetworkLine& operator=(const NetworkLine&) = delete;

  // Connects; on failure returns false and sets why ("host not found", "connection
  // refused", "no answer", "host unreachable", ...; the runner adds what to do).
  bool Open(const NetworkAddress& address, std::string& why);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  std::function<void(const std::string& name, const std::string& why)> on_gone;
  std::function<void(const std::string& name)> on_back;
  // problem: for the message line; otherwise a note for standard error.
  std::function<void(const std::string& name, const std::string& text, bool problem)> on_report;

  // SerialLine.
  void Configure(const LineSettings& settings) override;
  void SetControl(bool dtr, bool rts) override;
  ModemLines Modem() const override;
  bool Receive(uint64_t now_us, RxByte& out) override;
  void Transmit(uint64_t now_us, uint8_t byte) override;
  uint64_t NextEventUs() const override;

  // HostSource.
  int PollFd() const override;
  void Pump(uint64_t now_us) override;
  uint64_t WakeLimitUs() const override;
  bool TakesAllWhenWoken() const override { return true; }

  const NetworkAddress& address() const { return address_; }
  bool gone() const { return gone_; }
  bool connected() const { return fd_ >= 0 && !connecting_; }

 private:
  bool rfc2217() const { return address_.kind == NetworkAddress::Kind::kRfc2217; }
  void Connected(uint64_t now_us);
  void StartReconnect(uint64_t now_us);
  void FinishReconnect(uint64_t now_us);
  void ReadAvailable(uint64_t now_us, bool ask_host, short waited);
  void FlushTx();
  void Gone(const std::string& why);
  void PassReports();
  void CloseSocket();

  NetworkAddress address_;
  sockaddr_storage peer_{};
  socklen_t peer_size_ = 0;
  int fd_ = -1;
  bool connecting_ = false;
  uint64_t connect_started_us_ = 0;
  bool gone_ = false;
  uint64_t next_reconnect_us_ = 0;  // 0: set at the next pump
  uint64_t last_pump_us_ = 0;
  bool left_on_socket_ = false;
  LineSettings settings_{};
  bool dtr_ = false;
  bool rts_ = false;
  ComPortClient client_;
  std::deque<RxByte> rx_;
  std::string tx_;  // bytes for the server, escaped
  std::string data_;
};

}  // namespace pc::host
