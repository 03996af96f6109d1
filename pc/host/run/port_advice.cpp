#include "pc/host/run/port_advice.h"

#include <glob.h>
#include <grp.h>
#include <sys/stat.h>

#include <fstream>
#include <string_view>

namespace pc::host {
namespace {

std::vector<std::string> Glob(const char* pattern) {
  std::vector<std::string> paths;
  glob_t g{};
  if (::glob(pattern, 0, nullptr, &g) == 0) {
    for (size_t i = 0; i < g.gl_pathc; ++i) paths.emplace_back(g.gl_pathv[i]);
  }
  ::globfree(&g);
  return paths;
}

// The kernel makes ttyS0-ttyS31 whether or not a UART is there; a port type of 0 is
// none.
bool HasUart(const std::string& tty_path) {
  const std::string name = tty_path.substr(tty_path.rfind('/') + 1);
  std::ifstream type("/sys/class/tty/" + name + "/type");
  int port_type = 0;
  return static_cast<bool>(type >> port_type) && port_type != 0;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : " ") + n;
  return text;
}

}  // namespace

HostPorts LookAtHostPorts(const std::string& device) {
  HostPorts ports;
  struct stat st {};
  if (::stat(device.c_str(), &st) == 0) {
    if (const struct group* g = ::getgrgid(st.st_gid)) ports.device_group = g->gr_name;
  }
  for (const char* pattern : {"/dev/serial/by-id/*", "/dev/ttyUSB*", "/dev/ttyACM*"}) {
    for (std::string& p : Glob(pattern)) ports.present.push_back(std::move(p));
  }
  for (std::string& p : Glob("/dev/ttyS*")) {
    if (HasUart(p)) ports.present.push_back(std::move(p));
  }
  return ports;
}

std::string PortAdvice(const std::string& variable, const std::string& device,
                       const std::string& why, const HostPorts& ports) {
  const std::string_view reason = why;
  const std::string choose =
      ports.present.empty()
          ? "no serial ports are there (is the adapter plugged in?); " + variable +
                "=sim runs the built-in unit stand-in"
          : "set " + variable + " to one of the ports there are: " + Joined(ports.present);
  if (reason.starts_with("permission denied")) {
    if (ports.device_group == "root") {
      // Joining root is no answer: the device should be the serial group's.
      return why + "; " + device + " belongs to root: sudo chgrp dialout " + device +
             ", then sudo usermod -aG dialout $USER and log in again";
    }
    const std::string group = ports.device_group.empty() ? "dialout" : ports.device_group;
    return why + "; " + device + " belongs to group " + group + ": sudo usermod -aG " + group +
           " $USER, then log in again";
  }
  if (reason.starts_with("locked by another program")) {
    return why + "; end the program that holds it (fuser -v " + device + " names it)";
  }
  if (reason.starts_with("locked by ")) return why + "; end that program first";  // named
  return why + "; " + choose;
}

std::string RemotePortAdvice(const std::string& variable, const NetworkAddress& address,
                             const std::string& why) {
  const std::string_view reason = why;
  const std::string host = address.host;
  const std::string port = std::to_string(address.port);
  const char* accepter =
      address.kind == NetworkAddress::Kind::kRfc2217 ? "telnet(rfc2217),tcp" : "tcp";
  if (reason.starts_with("connection refused")) {
    return why + "; nothing serves TCP port " + port + " on " + host +
           ": is ser2net running there with the accepter " + accepter + "," + port +
           " (ss -ltn on " + host + " lists the ports served)?";
  }
  if (reason.starts_with("host not found")) {
    return why + "; check the name " + host + " (getent hosts " + host +
           ") or give its address in " + variable;
  }
  if (reason.starts_with("no answer") || reason.starts_with("host unreachable")) {
    return why + "; is " + host + " up and on this network, and does its firewall let TCP port " +
           port + " through? Through an ssh tunnel instead: ssh -L " + port + ":localhost:" + port +
           " " + host + ", then " + variable + "=" +
           (address.kind == NetworkAddress::Kind::kRfc2217 ? "rfc2217" : "tcp") +
           "://localhost:" + port;
  }
  if (reason.starts_with("not HOST:PORT") || reason.starts_with("no host") ||
      reason.starts_with("not a host") || reason.starts_with("the port is")) {
    return why + "; write it as rfc2217://HOST:PORT, for example rfc2217://radio-pi:2001";
  }
  return why + "; check the network to " + host;
}

}  // namespace pc::host
