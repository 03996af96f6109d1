#include "pc/host/run/port_advice.h"

#include <gtest/gtest.h>

#include <string>

namespace pc::host {
namespace {

TEST(PortAdvice, EachReasonSaysWhatToDo) {
  const HostPorts some{"dialout", {"/dev/serial/by-id/usb-FTDI_A1-if00-port0", "/dev/ttyUSB0"}};
  const HostPorts none{"", {}};
  struct {
    std::string why;
    HostPorts ports;
    std::string line;
  } cases[] = {
      {"permission denied", some,
       "permission denied; /dev/ttyUSB1 belongs to group dialout: sudo usermod -aG dialout "
       "$USER, then log in again"},
      {"permission denied", HostPorts{"uucp", {}},
       "permission denied; /dev/ttyUSB1 belongs to group uucp: sudo usermod -aG uucp $USER, "
       "then log in again"},
      {"permission denied", HostPorts{"root", {}},
       "permission denied; /dev/ttyUSB1 belongs to root: sudo chgrp dialout /dev/ttyUSB1, then "
       "sudo usermod -aG dialout $USER and log in again"},
      {"permission denied", none,  // the group is not known: the usual one
       "permission denied; /dev/ttyUSB1 belongs to group dialout: sudo usermod -aG dialout "
       "$USER, then log in again"},
      {"does not exist", some,
       "does not exist; set DORV_COM2 to one of the ports there are: "
       "/dev/serial/by-id/usb-FTDI_A1-if00-port0 /dev/ttyUSB0"},
      {"not a tty", some,
       "not a tty; set DORV_COM2 to one of the ports there are: "
       "/dev/serial/by-id/usb-FTDI_A1-if00-port0 /dev/ttyUSB0"},
      {"does not exist", none,
       "does not exist; no serial ports are there (is the adapter plugged in?); DORV_COM2=sim "
       "runs the built-in unit stand-in"},
      {"locked by another program", some,
       "locked by another program; end the program that holds it (fuser -v /dev/ttyUSB1 names "
       "it)"},
      {"locked by minicom (process 1234)", some,
       "locked by minicom (process 1234); end that program first"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PortAdvice("DORV_COM2", "/dev/ttyUSB1", c.why, c.ports), c.line);
  }
}

TEST(RemotePortAdvice, EachReasonSaysWhatToDo) {
  NetworkAddress remote;
  remote.kind = NetworkAddress::Kind::kRfc2217;
  remote.host = "radio-pi";
  remote.port = 2001;
  NetworkAddress raw = remote;
  raw.kind = NetworkAddress::Kind::kTcp;
  struct {
    NetworkAddress address;
    std::string why;
    std::string line;
  } cases[] = {
      {remote, "connection refused",
       "connection refused; nothing serves TCP port 2001 on radio-pi: is ser2net running "
       "there with the accepter telnet(rfc2217),tcp,2001 (ss -ltn on radio-pi lists the ports "
       "served)?"},
      {raw, "connection refused",
       "connection refused; nothing serves TCP port 2001 on radio-pi: is ser2net running "
       "there with the accepter tcp,2001 (ss -ltn on radio-pi lists the ports served)?"},
      {remote, "host not found",
       "host not found; check the name radio-pi (getent hosts radio-pi) or give its address in "
       "DORV_COM1"},
      {remote, "no answer",
       "no answer; is radio-pi up and on this network, and does its firewall let TCP port 2001 "
       "through? Through an ssh tunnel instead: ssh -L 2001:localhost:2001 radio-pi, then "
       "DORV_COM1=rfc2217://localhost:2001"},
      {raw, "host unreachable",
       "host unreachable; is radio-pi up and on this network, and does its firewall let TCP "
       "port 2001 through? Through an ssh tunnel instead: ssh -L 2001:localhost:2001 radio-pi, "
       "then DORV_COM1=tcp://localhost:2001"},
      {remote, "the port is not a number from 1 to 65535",
       "the port is not a number from 1 to 65535; write it as rfc2217://HOST:PORT, for example "
       "rfc2217://radio-pi:2001"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RemotePortAdvice("DORV_COM1", c.address, c.why), c.line);
  }
}

}  // namespace
}  // namespace pc::host
