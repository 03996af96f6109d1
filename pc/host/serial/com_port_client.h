// The client's side of a serial port shared over RFC 2217, pure: what the UART asks of
// its line (speed, framing, DTR and RTS) becomes COM-PORT-OPTION commands, and the
// server's bytes become line data, the modem lines and problems for the user.
//
// Start opens the negotiation; once the server takes COM-PORT-OPTION, the settings are
// sent whole (speed, data size, parity, stop size, no flow control, DTR, RTS, and a
// modem-state mask for CTS, DSR, RI and DCD), and afterwards what changes. Speed and
// framing wait until the UART has a speed (a divisor of 0 is a UART not yet set).
// Each answer is checked against what was asked last: a server that sets something
// else (it cannot do 1200 bit/s, say) is a problem, told once per setting, as is a
// server that refuses COM-PORT-OPTION, or leaves it or a setting unanswered for
// kAnswerWaitUs. The modem lines are what NOTIFY-MODEMSTATE said last (all off before
// the first). A server that answers the speed but never DTR or RTS serves a device
// without modem lines (ser2net on a pty): the lines then read as a local pty's do,
// CTS, DSR and DCD on.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "pc/host/serial/telnet_com_port.h"
#include "pc/hw/serial_line.h"

namespace pc::host {

class ComPortClient {
 public:
  static constexpr uint64_t kAnswerWaitUs = 2'000'000;
  static constexpr uint8_t kModemMask = kModemCd | kModemRi | kModemDsr | kModemCts;

  // A fresh connection at now_us: the negotiation to send; the settings wanted so far
  // are kept and sent again once the server agrees.
  void Start(uint64_t now_us, std::string& to_server);
  void Configure(const LineSettings& settings, std::string& to_server);
  void SetControl(bool dtr, bool rts, std::string& to_server);
  // The server's bytes: line data to data, what to answer to to_server.
  void Feed(uint64_t now_us, const uint8_t* bytes, size_t count, std::string& data,
            std::string& to_server);
  // Looks for answers that did not come in time.
  void Tick(uint64_t now_us);
  // When Tick next has something to look at; kNever when nothing is awaited.
  uint64_t NextCheckUs() const;

  ModemLines Modem() const;
  bool com_port_agreed() const { return codec_.com_port_agreed(); }
  bool no_modem_lines() const { return no_modem_lines_; }
  // What the user is to hear of the server, in their words, oldest first: a problem
  // (shown on the message line) or a note (said on standard error only, such as a device
  // without modem lines).
  struct Report {
    std::string text;
    bool problem = true;
  };
  bool TakeReport(Report& report);

 private:
  // One setting the server is asked for and answers.
  struct Asked {
    uint32_t value = 0;
    int outstanding = 0;
    bool answered = false;  // answered at least once on this connection
    bool told = false;      // a problem with it was told on this connection
  };
  enum Setting : uint8_t { kBaud, kDataSize, kParity, kStopSize, kDtr, kRts, kSettings };

  void SendSettings(bool whole, std::string& to_server);
  void Ask(Setting setting, uint32_t value, std::string& to_server);
  void Answered(Setting setting, uint32_t value);
  void OnEvent(const ComPortEvent& event, std::string& to_server);
  void Problem(Setting setting, const std::string& text);
  std::string Wanted() const;

  TelnetComPort codec_{TelnetComPort::Role::kClient};
  LineSettings settings_{};
  bool dtr_ = false;
  bool rts_ = false;
  Asked asked_[kSettings];
  uint64_t settings_sent_us_ = 0;
  bool waiting_ = false;  // settings sent, answers not all looked at yet
  uint8_t modem_state_ = 0;
  bool no_modem_lines_ = false;
  bool refused_told_ = false;
  // COM-PORT-OPTION offered and not yet agreed or refused; the wait for the answer
  // starts at the first Tick, which comes with the machine's time.
  bool negotiating_ = false;
  uint64_t negotiation_deadline_us_ = kNever;
  uint64_t now_us_ = 0;
  std::deque<Report> reports_;
  std::vector<ComPortEvent> events_;
};

}  // namespace pc::host
