#!/usr/bin/env python3
"""How long a key takes to show on DORV777's screen: side by side for one or more builds.

Each program runs on a pty of its own as its terminal (80 x 25, TERM=tmux-256color), with
COM1 on a second pty whose far end is read and dropped. Once it is in its main loop, the
same keys go to all programs at the same time, KEYS_APART_S apart; for each key the time
from writing it to the terminal to the first write of the program that holds the key's
glyph is one sample. Received text can stream in meanwhile (stream=RATE characters per
second of the side_by_side.py line), so that typing is measured while the cursor is busy
in the receive window.

Usage:
  bench/key_echo.py SECONDS [stream=RATE] NAME=PROGRAM...
e.g.
  bench/key_echo.py 30 stream=120 after=build/dist/DORV777.EXE before=old/dist/DORV777.EXE

Figures are medians and 95th percentiles in milliseconds; compare within one run only.
"""
import fcntl
import os
import pty
import select
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import tty

KEYS_APART_S = 0.25
KEYS = "FGHIJLMNORTUVWXYZ"  # none of them in the streamed line
START_DEADLINE_S = 60.0


class Program:
    def __init__(self, name, path, workdir):
        self.name = name
        self.dir = os.path.join(workdir, name)
        os.makedirs(os.path.join(self.dir, "USERDATA"))
        self.term_master, term_slave = pty.openpty()
        fcntl.ioctl(term_slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.line_master, line_slave = pty.openpty()
        tty.setraw(line_slave)
        env = {"DORV_COM1": os.ttyname(line_slave), "DORV_SIM_QUIET": "1",
               "DORV_MOUSE": "off", "HOME": self.dir, "TERM": "tmux-256color",
               "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
               "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        self.process = subprocess.Popen([path], cwd=self.dir, env=env, stdin=term_slave,
                                        stdout=term_slave, stderr=term_slave,
                                        start_new_session=True)
        os.close(term_slave)
        self.output = []  # (time, bytes)
        self.lock = threading.Lock()
        threading.Thread(target=self._collect, daemon=True).start()
        threading.Thread(target=self._drain, daemon=True).start()

    def _collect(self):
        while True:
            try:
                data = os.read(self.term_master, 65536)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.output.append((time.monotonic(), data))

    def _drain(self):
        while True:
            try:
                if not os.read(self.line_master, 4096):
                    return
            except OSError:
                return

    def seen(self, text):
        with self.lock:
            return text.encode() in b"".join(d for _, d in self.output)

    def wait_for(self, text):
        end = time.monotonic() + START_DEADLINE_S
        while not self.seen(text):
            if time.monotonic() > end:
                raise SystemExit(f"{self.name}: no {text!r} on the screen")
            time.sleep(0.05)

    def first_with(self, glyphs, since):
        with self.lock:
            for stamp, data in self.output:
                if stamp >= since and any(g in data for g in glyphs):
                    return stamp
        return None

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    seconds = float(sys.argv[1])
    rate = 0.0
    programs = []
    for arg in sys.argv[2:]:
        name, _, value = arg.partition("=")
        if name == "stream":
            rate = float(value)
        else:
            programs.append((name, os.path.abspath(value)))
    workdir = tempfile.mkdtemp(prefix="dorv-keys-")
    subjects = [Program(n, p, workdir) for n, p in programs]
    try:
        for s in subjects:
            s.wait_for("then press any key")
            os.write(s.term_master, b"\r")
            s.wait_for("Press Esc to exit")
            os.write(s.term_master, b"\r")
            s.wait_for("Station Call Not Set")
        time.sleep(8.0)  # the unit's initialisation gives up; the main loop runs

        stop = threading.Event()

        def stream():
            line = (("CQ CQ DE K1ABC K1ABC PSE K " * 4)[:77] + "#\r\n").encode()
            start, sent = time.monotonic(), 0
            while not stop.is_set():
                b = line[sent % len(line):sent % len(line) + 1]
                for s in subjects:
                    os.write(s.line_master, b)
                sent += 1
                delay = start + sent / rate - time.monotonic()
                if delay > 0:
                    time.sleep(delay)

        streamer = threading.Thread(target=stream, daemon=True)
        if rate > 0:
            streamer.start()
            time.sleep(2.0)
        samples = {s.name: [] for s in subjects}
        end = time.monotonic() + seconds
        i = 0
        while time.monotonic() < end:
            key = KEYS[i % len(KEYS)]
            i += 1
            sent = time.monotonic()
            for s in subjects:
                os.write(s.term_master, key.lower().encode())
            time.sleep(KEYS_APART_S)
            for s in subjects:
                seen = s.first_with([key.encode(), key.lower().encode()], sent)
                if seen is not None:
                    samples[s.name].append(seen - sent)
        stop.set()
    finally:
        for s in subjects:
            s.stop()

    print(f"{i} keys, {KEYS_APART_S * 1000:.0f} ms apart"
          + (f", text streaming in at {rate:.0f}/s" if rate else ", no received text"))
    print(f"{'program':<12}{'echoed':>8}{'med ms':>9}{'p95 ms':>9}")
    for name, lat in samples.items():
        lat.sort()
        med = statistics.median(lat) * 1000 if lat else float("nan")
        p95 = lat[int(len(lat) * 0.95)] * 1000 if lat else float("nan")
        print(f"{name:<12}{len(lat):>8}{med:>9.2f}{p95:>9.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
