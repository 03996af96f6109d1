// Sending a record to the station's logger the way WSJT-X does, which Log4OM,
// GridTracker, JTAlert and others listen for: one UDP datagram, its "Logged ADIF"
// message. Big-endian, as Qt's QDataStream writes it: the magic number 0xadbccbda, the
// schema number 2, the message type 12, then two byte strings, each a 32-bit length and
// the UTF-8 bytes: the sender's id and the ADIF text (a header and one record).
#pragma once

#include <string>
#include <string_view>

namespace dorvlog {

std::string LoggedAdifMessage(std::string_view id, std::string_view adif);

// A connected UDP socket to "HOST:PORT"; -1 with reason when the address is no good.
int OpenUdp(const std::string& host, const std::string& port, std::string& reason);
// Sends one datagram; false with reason when it cannot go, or when the peer's host
// answered, within wait_ms, that nothing listens at the port.
bool SendDatagram(int fd, std::string_view datagram, int wait_ms, std::string& reason);

}  // namespace dorvlog
