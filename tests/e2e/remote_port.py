#!/usr/bin/env python3
"""DORV777 on a serial port shared over the network by ser2net (RFC 2217).

ser2net, configured here to serve a pty on a free loopback port with the telnet(rfc2217)
accepter, opens the pty at 9600 bit/s, so only DORV777's COM-port settings make it
1200 8N1:
- with the test on the pty's far end, the unit's initialisation arrives byte for byte
  as on a local port, and the pty is set to 1200 8N1; ser2net stopped mid-session shows
  on the message line, and started again DORV777 connects once more and sets the
  freshly opened pty to 1200 8N1 again; standard error then tells the loss, the return
  and, since a pty has no modem lines (ser2net confirms neither DTR nor RTS), that CTS,
  DSR and DCD read as on, and no setting refused;
- with tono-sim on the pty, the band's text reaches the receive window and a typed CQ
  reaches the unit (its echo comes back);
- a port nothing serves is refused before the sign-on, with what to do.
"""
import os
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import termios

import e2e
import init_sequence
import ports_refused

SER2NET = shutil.which("ser2net") or "/usr/sbin/ser2net"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Ser2net:
    """ser2net in the foreground with a configuration of its own."""

    def __init__(self, workdir, device):
        self.port = free_port()
        self.config = os.path.join(workdir, "ser2net.yaml")
        with open(self.config, "w") as f:
            f.write("connection: &dorv\n"
                    f"  accepter: telnet(rfc2217),tcp,127.0.0.1,{self.port}\n"
                    f"  connector: serialdev,{device},9600n81,local\n"
                    "  options:\n"
                    "    kickolduser: true\n")
        self.process = None
        self.start()

    def start(self):
        # -u: the test's pty needs no UUCP lock of ser2net's.
        self.process = subprocess.Popen([SER2NET, "-n", "-u", "-c", self.config],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        e2e.wait_until(self.listening, "ser2net listening")

    def listening(self):
        with open("/proc/net/tcp") as f:
            return any(f":{self.port:04X} " in line and line.split()[3] == "0A"
                       for line in f.readlines()[1:])

    def stop(self):
        if self.process is None:
            return
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process = None

    def close(self):
        self.stop()

    @property
    def url(self):
        return f"rfc2217://127.0.0.1:{self.port}"


def line_is_1200_8n1(fd):
    _, _, cflag, _, ispeed, ospeed, _ = termios.tcgetattr(fd)
    return (ispeed == ospeed == termios.B1200 and cflag & termios.CSIZE == termios.CS8
            and not cflag & (termios.PARENB | termios.CSTOPB))


def slow_pty(line):
    """The pty as ser2net finds it: 9600 bit/s."""
    attrs = termios.tcgetattr(line.slave)
    attrs[4] = attrs[5] = termios.B9600
    termios.tcsetattr(line.slave, termios.TCSANOW, attrs)


def initialisation_and_reconnect(build_dir):
    line = e2e.LinePty()
    slow_pty(line)
    dorv = e2e.Dorv(build_dir, "remote-init", "")
    server = Ser2net(dorv.workdir, line.path)
    dorv.env["DORV_COM1"] = server.url
    err_path = os.path.join(dorv.workdir, "stderr")
    with e2e.case("initialisation and reconnect", dorv, server, line):
        assignments = " ".join(f"{k}={shlex.quote(v)}" for k, v in dorv.env.items())
        dorv.start(f"{assignments} {shlex.quote(dorv.exe)} 2> {shlex.quote(err_path)}")
        dorv.pass_sign_on()
        dorv.pass_setup_warning()
        dorv.wait_main_screen()
        expected = b"".join(c for c, _ in init_sequence.EXPECTED)
        e2e.wait_until(lambda: line.count() >= len(expected), "whole initialisation",
                       timeout=30, detail=lambda: repr(line.received_bytes()))
        dorv.wait_main_loop()
        e2e.check(line.received_bytes() == expected,
                  f"bytes on the line:\n  got      {line.received_bytes()!r}\n"
                  f"  expected {expected!r}")
        e2e.check(line_is_1200_8n1(line.slave), "ser2net did not set the pty to 1200 8N1")

        server.stop()
        dorv.wait_text("COM1 connection lost")
        dorv.wait_gone("COM1 connection lost")
        slow_pty(line)
        server.start()
        dorv.wait_text("COM1 connection is back", timeout=30)
        e2e.wait_until(lambda: line_is_1200_8n1(line.slave), "1200 8N1 set again")
        # Keys pressed while a notice shows are not taken.
        dorv.wait_gone("COM1 connection is back")
        # Typed text still gets through the new connection.
        sent = line.count()
        dorv.pane.type("RYRY ")
        dorv.pane.keys("F2")
        e2e.wait_until(lambda: b"RYRY" in line.received_bytes()[sent:], "typed text sent",
                       detail=lambda: repr(line.received_bytes()[sent:]))
        dorv.pane.keys("F2")
        code, _ = dorv.quit()
        e2e.check(code == 0, f"exit code {code}")
        dorv.check_terminal_restored()
        with open(err_path) as f:
            said = f.read().splitlines()
        prefix = f"DORV777: {server.url}: "
        findings = e2e.Findings()
        findings.expect(prefix + "connection closed by the server" in said,
                        f"the loss not told: {said}")
        findings.expect(prefix + "back" in said, f"the return not told: {said}")
        no_lines = [w for w in said if w.startswith(prefix + "has no modem lines")]
        findings.expect(len(no_lines) == 2, f"no modem lines not told once a connection: {said}")
        findings.expect(not any("refused" in w or "did not confirm" in w for w in said),
                        f"ser2net's answers taken as refusals: {said}")
        findings.check()


def band_and_cq(build_dir):
    sim = e2e.TonoSim(build_dir, "194", "6")
    dorv = e2e.Dorv(build_dir, "remote-band", "")
    server = Ser2net(dorv.workdir, sim.path)
    dorv.env["DORV_COM1"] = server.url
    with e2e.case("band and CQ through ser2net", dorv, server, sim):
        dorv.start_to_main_loop()

        def received():
            return "\n".join(row[1:79].rstrip() for row in dorv.receive_window())

        e2e.wait_until(lambda: " DE " in received(), "the band's CQ in the receive window",
                       timeout=120, interval=0.5, detail=dorv.pane.dump)
        cq = "CQ CQ DE W1AW W1AW K"
        dorv.pane.type(cq + " ")
        dorv.pane.keys("F2")
        e2e.wait_until(lambda: cq in received(), "the unit's echo of the CQ", timeout=60,
                       interval=0.2, detail=dorv.pane.dump)
        dorv.pane.keys("F2")
        code, _ = dorv.quit()
        e2e.check(code == 0, f"exit code {code}")


def test(build_dir):
    e2e.check(os.access(SER2NET, os.X_OK), f"{SER2NET} is not installed")
    initialisation_and_reconnect(build_dir)
    band_and_cq(build_dir)
    ports_refused.run_case(build_dir, "remote", f"rfc2217://127.0.0.1:{free_port()}",
                           "connection refused", "is ser2net running there")


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
