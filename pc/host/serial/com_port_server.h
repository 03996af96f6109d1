// The server's side of a serial port shared over RFC 2217, pure, for a port whose
// settings are fixed (the unit stand-in's 1200 bit/s 8N1): each setting the client asks
// for is answered with what the port has, so a client asking for anything else hears
// that it was refused. DTR and RTS are taken as asked and answered; the modem lines go
// to the client as NOTIFY-MODEMSTATE whenever a line under the client's mask changes,
// and once when COM-PORT-OPTION is agreed and when the mask is set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/host/serial/telnet_com_port.h"
#include "pc/hw/serial_line.h"

namespace pc::host {

class ComPortServer {
 public:
  explicit ComPortServer(const LineSettings& line) : line_(line) {}

  // A fresh connection: the negotiation to send.
  void Start(std::string& to_client);
  // The client's bytes: data for the port to data, the answers to to_client.
  void Feed(const uint8_t* bytes, size_t count, std::string& data, std::string& to_client);
  // The port's modem lines as they are now.
  void UpdateModem(const ModemLines& lines, std::string& to_client);

  bool dtr() const { return dtr_; }
  bool rts() const { return rts_; }
  bool com_port_agreed() const { return codec_.com_port_agreed(); }

 private:
  void OnCommand(const ComPortEvent& event, std::string& to_client);
  void SendModemState(uint8_t changed, std::string& to_client);
  uint8_t State(const ModemLines& lines) const;

  LineSettings line_;
  TelnetComPort codec_{TelnetComPort::Role::kServer};
  bool dtr_ = false;
  bool rts_ = false;
  uint8_t mask_ = 0xFF;
  ModemLines lines_{};
  bool sent_ = false;  // the client has heard the lines on this connection
  std::vector<ComPortEvent> events_;
};

}  // namespace pc::host
