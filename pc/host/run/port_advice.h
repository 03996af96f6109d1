// What a user can do about a serial device that could not be opened, in one line after
// the reason the open gave (serial_tty.h): for "permission denied" the group that owns
// the device and the usermod command that joins it (a device of root's is to be given
// to dialout first); for a device that does not exist or is not a tty, the serial ports
// this machine has; for "locked by another program", how to find that program, and for
// a holder the lock file names ("locked by minicom (process 1234)"), to end it.
//
// For a network port (rfc2217:// or tcp://), RemotePortAdvice: for a refused connection,
// whether ser2net serves that port there; for a host not found, its name; for no answer
// or an unreachable host, the network and its firewall, and the ssh tunnel; for a
// malformed address, how to write one.
//
// PortAdvice is pure: the facts about the host (the device's group, the ports there are)
// come in HostPorts, which LookAtHostPorts gathers from /dev and /sys.
#pragma once

#include <string>
#include <vector>

#include "pc/host/serial/network_line.h"

namespace pc::host {

struct HostPorts {
  std::string device_group;          // the group that owns the device; empty if unknown
  std::vector<std::string> present;  // serial ports there are, stable names first
};

HostPorts LookAtHostPorts(const std::string& device);

// "<why>; <what to do>" for the device named by the variable (DORV_COM1 ...).
std::string PortAdvice(const std::string& variable, const std::string& device,
                       const std::string& why, const HostPorts& ports);

// "<why>; <what to do>" for the network port the variable names.
std::string RemotePortAdvice(const std::string& variable, const NetworkAddress& address,
                             const std::string& why);

}  // namespace pc::host
