// Which device a line's far end is, so that a line that went away is taken back only
// when the same device comes back at its name. Any kind of line can say who it talks
// to: a tty by what the kernel tells of its hardware (tty_identity.h), a network line
// by its address.
//
// A pty is never the same again: the number of one that closed is given to the next
// program that asks for a pty. A USB serial adapter is the same when a stable name of
// it (one under /dev/serial/by-id) is shared, or when its vendor, product, serial number
// and interface are. A line known by an address is the same at the same address.
// Anything else cannot be told apart from another device and is not taken back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc::host {

struct LineIdentity {
  enum class Kind : unsigned char {
    kUnknown,  // nothing to tell it by
    kPty,
    kUsb,
    kAddress,  // a network line: host and port
  };
  Kind kind = Kind::kUnknown;
  // kUsb: vendor, product, serial number and interface; kAddress: "host:port".
  std::string key;
  // Stable names that led to it (links under /dev/serial/by-id).
  std::vector<std::string> names;
};

LineIdentity AddressIdentity(std::string_view host_port);

// Whether a line that was this device may be looked for at all once it went away;
// if not, why, in the user's words ("a closed pty is gone").
bool MayComeBack(const LineIdentity& was, std::string& why);

// Whether what is there now is the device that went away; if not, why, in the user's
// words ("another device: 0403:6001 serial A5X").
bool SameDevice(const LineIdentity& was, const LineIdentity& now, std::string& why);

}  // namespace pc::host
