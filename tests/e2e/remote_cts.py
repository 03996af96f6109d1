#!/usr/bin/env python3
"""The unit's CTS over the network: DORV777 on `tono-sim --rfc2217`.

The station is in ASCII mode (DORV777.CFG), the unit set to 300 baud with Ctrl-T, so
its 256-character buffer fills far faster than it empties: CTS comes and goes, told by
NOTIFY-MODEMSTATE. 3000 typed characters go through the type-ahead buffer in two
halves (the second while the first is on air); tono-sim hands every byte to the unit at
once, so a byte sent against CTS would overrun its buffer and be lost. A relay between
DORV777 and tono-sim sees both directions: the text must reach the unit complete and in
order, the unit's echo of what went on air must be the same text (nothing lost), and
CTS must have gone off and on again several times while it went. Standard error tells
of no setting the stand-in refused.
"""
import os
import re
import shlex
import socket
import struct
import subprocess
import sys
import threading

import e2e
from amtor_contact import pstr

OWN_CALL = "W1AW"
ASCII = 1
CHARACTERS = 3000
IAC, SB, SE = 255, 250, 240
NOTIFY_MODEMSTATE_ANSWER = 107
CTS = 0x10


def setup_record():
    return (struct.pack("<h", 0) + pstr(OWN_CALL, 10) + pstr("", 16) + pstr("", 16) +
            pstr("CQCQ", 4) + pstr("WAAW", 4) + b"1" + bytes([1, 0, 1, 1, ASCII]))


def text_of(length):
    words = []
    n = 0
    while sum(len(w) + 1 for w in words) < length:
        words.append(f"W{n:04d}" + "ABCDEFGHIJKLMNOPQRSTUVWXYZ"[n % 26] * (n % 5))
        n += 1
    return " ".join(words)[:length]


class TelnetStream:
    """The bytes of one direction, as data and COM-PORT-OPTION commands."""

    def __init__(self):
        self.data = bytearray()
        self.commands = []  # (command, value bytes)
        self._state = "data"
        self._sb = bytearray()

    def feed(self, chunk):
        for b in chunk:
            if self._state == "data":
                if b == IAC:
                    self._state = "iac"
                else:
                    self.data.append(b)
            elif self._state == "iac":
                if b == IAC:
                    self.data.append(b)
                    self._state = "data"
                elif b == SB:
                    self._sb.clear()
                    self._state = "sb"
                elif 251 <= b <= 254:
                    self._state = "verb"
                else:
                    self._state = "data"
            elif self._state == "verb":
                self._state = "data"
            elif self._state == "sb":
                if b == IAC:
                    self._state = "sb_iac"
                else:
                    self._sb.append(b)
            elif self._state == "sb_iac":
                if b == SE:
                    if len(self._sb) >= 2 and self._sb[0] == 44:
                        self.commands.append((self._sb[1], bytes(self._sb[2:])))
                    self._state = "data"
                else:
                    self._sb.append(b)
                    self._state = "sb"


class Relay:
    """A TCP relay on a free loopback port to the server, reading both directions."""

    def __init__(self, server_port):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.server_port = server_port
        self.to_server = TelnetStream()
        self.to_client = TelnetStream()
        self.lock = threading.Lock()
        self.sockets = []
        threading.Thread(target=self._run, daemon=True).start()

    def _pipe(self, src, dst, stream):
        while True:
            try:
                chunk = src.recv(4096)
            except OSError:
                return
            if not chunk:
                return
            with self.lock:
                stream.feed(chunk)
            try:
                dst.sendall(chunk)
            except OSError:
                return

    def _run(self):
        client, _ = self.listener.accept()
        server = socket.create_connection(("127.0.0.1", self.server_port))
        self.sockets = [client, server]
        threading.Thread(target=self._pipe, args=(client, server, self.to_server),
                         daemon=True).start()
        self._pipe(server, client, self.to_client)

    def sent(self):
        with self.lock:
            return bytes(self.to_server.data)

    def echoed(self):
        with self.lock:
            return bytes(self.to_client.data)

    def cts_changes(self):
        with self.lock:
            states = [v[0] & CTS != 0 for c, v in self.to_client.commands
                      if c == NOTIFY_MODEMSTATE_ANSWER and len(v) == 1]
        return sum(1 for a, b in zip(states, states[1:]) if a != b)

    def close(self):
        for s in self.sockets + [self.listener]:
            s.close()


class ServedSim:
    """tono-sim --rfc2217 0 --quiet; its address in .port."""

    def __init__(self, build_dir):
        self.process = subprocess.Popen([f"{build_dir}/dist/tono-sim", "--rfc2217", "0",
                                         "--quiet"], stdout=subprocess.PIPE, text=True)
        address = self.process.stdout.readline().strip()
        m = re.fullmatch(r"rfc2217://127\.0\.0\.1:(\d+)", address)
        if not m:
            self.close()
            raise e2e.Failure(f"tono-sim printed {address!r}, not its address")
        self.port = int(m.group(1))

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()


def words(data):
    """The text as words, whatever line ends the type-ahead put between them."""
    return data.decode("ascii", "replace").split()


def test(build_dir):
    sim = ServedSim(build_dir)
    relay = Relay(sim.port)
    dorv = e2e.Dorv(build_dir, "remote-cts", f"rfc2217://127.0.0.1:{relay.port}")
    with e2e.case("CTS over the network", dorv, relay, sim):
        with open(os.path.join(dorv.station, "DORV777.CFG"), "wb") as f:
            f.write(setup_record())
        err_path = os.path.join(dorv.workdir, "stderr")
        assignments = " ".join(f"{k}={shlex.quote(v)}" for k, v in dorv.env.items())
        dorv.start(f"{assignments} {shlex.quote(dorv.exe)} 2> {shlex.quote(err_path)}")
        dorv.pass_sign_on()
        dorv.wait_main_screen()
        dorv.wait_text(e2e.INIT_MESSAGE, timeout=40)
        dorv.wait_gone(e2e.INIT_MESSAGE, timeout=60)
        e2e.check(" ASCII " in dorv.status_row(), "not in ASCII:\n" + dorv.pane.dump())
        # The unit to 300 baud.
        # A key that comes while the initialisation's last steps run is not taken.
        for _ in range(10):
            dorv.pane.keys("C-t")
            try:
                dorv.wait_text("Enter Tono Command", timeout=2)
                break
            except e2e.Failure:
                pass
        dorv.wait_text("Enter Tono Command")
        dorv.pane.type("S300")
        dorv.pane.keys("Enter")
        dorv.wait_gone("Enter Tono Command")
        e2e.wait_until(lambda: b"\x1bS300" in relay.sent(), "ESC S300 at the unit")

        text = text_of(CHARACTERS)
        first, second = text[:CHARACTERS // 2], text[CHARACTERS // 2:]
        before = len(relay.sent())
        dorv.pane.type(first)
        dorv.pane.keys("F2")
        # The rest once the first half is mostly on air, so the buffer never overflows.
        e2e.wait_until(lambda: len(relay.sent()) - before > CHARACTERS // 3, "first third sent",
                       timeout=120, interval=0.5, detail=dorv.pane.dump)
        dorv.pane.type(second)
        e2e.wait_until(lambda: len(relay.sent()) - before >= CHARACTERS - 10,
                       "all but the held word sent", timeout=240, interval=0.5,
                       detail=dorv.pane.dump)
        dorv.pane.keys("F2")  # the last word and the end of the over
        e2e.wait_until(lambda: words(relay.sent()[before:]) == text.split(),
                       "the whole text at the unit", timeout=30, interval=0.5,
                       detail=lambda: f"{relay.sent()[before:][-200:]!r}")
        expected = text.split()
        e2e.wait_until(lambda: expected[-1] in words(relay.echoed()), "the unit's echo of the end",
                       timeout=240, interval=0.5,
                       detail=lambda: f"{relay.echoed()[-200:]!r}")
        echoed = words(relay.echoed())
        start = echoed.index(expected[0]) if expected[0] in echoed else -1
        e2e.check(echoed[start:start + len(expected)] == expected,
                  "the unit's echo is not the text: something was lost\n"
                  f"  {' '.join(echoed[start:])[:400]!r}")
        changes = relay.cts_changes()
        print(f"CTS changed {changes} times")
        e2e.check(changes >= 4, f"CTS changed only {changes} times")
        code, _ = dorv.quit()
        e2e.check(code == 0, f"exit code {code}")
        with open(err_path) as f:
            said = f.read()
        e2e.check(said == "", f"standard error: {said!r}")


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
