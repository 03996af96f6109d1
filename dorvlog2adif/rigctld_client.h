// Asks a rig its frequency and mode through Hamlib's rigctld network protocol: a TCP
// connection to rigctld, the text commands "f" (the frequency in Hz on one line) and
// "m" (the mode, then the passband, one line each); an error is "RPRT -n". One
// connection per question, so a rigctld restarted in between is simply found again.
#pragma once

#include <cstdint>
#include <string>

namespace dorvlog {

struct RigReading {
  uint64_t hz = 0;
  std::string mode;    // Hamlib's name: USB, LSB, CW, RTTY, PKTUSB, ...
  std::string reason;  // why there is no reading (hz 0)
};

// "HOST:PORT" (a name, an IPv4 address, or [IPv6]:PORT); false when it is not that form.
bool SplitHostPort(const std::string& text, std::string& host, std::string& port);

// The rig's frequency and mode now, giving up after timeout_ms in all.
RigReading ReadRig(const std::string& host, const std::string& port, int timeout_ms);

}  // namespace dorvlog
