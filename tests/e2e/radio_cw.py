#!/usr/bin/env python3
"""CW from tono-sim's modem, decoded by multimon-ng, a Morse decoder nobody here wrote.

tono-sim --audio-out writes the transmitter's audio as raw 16-bit samples at 22050 Hz
(multimon-ng's own rate). On the unit's pty, ESC M7 selects CW and a line of text is
sent; the unit keys it at its CW speed, 20 WPM, and multimon-ng, told that speed's dot,
copies the file exactly. The file is read again until the text is there or the time is
up: nothing waits a fixed time.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import termios
import tty

import e2e

TEXT = "CQ CQ DE DL1ABC DL1ABC K"
RATE = 22050
DOT_MS = "60"  # 20 WPM


def test(build_dir):
    e2e.check(shutil.which("multimon-ng"),
              "multimon-ng is not installed (scripts/install-deps --tests)")
    workdir = tempfile.mkdtemp(prefix="dorv-e2e-radio-cw-")
    out_raw = os.path.join(workdir, "tx.raw")
    sim = subprocess.Popen(
        [f"{build_dir}/dist/tono-sim", "--quiet", "--audio-raw", "--audio-rate", str(RATE),
         "--audio-out", out_raw], stdout=subprocess.PIPE, text=True)
    fd = None
    try:
        pty_path = sim.stdout.readline().strip()
        e2e.check(pty_path.startswith("/dev/"), f"tono-sim printed {pty_path!r}")
        fd = os.open(pty_path, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(fd)
        attrs = termios.tcgetattr(fd)
        attrs[4] = attrs[5] = termios.B1200
        termios.tcsetattr(fd, termios.TCSANOW, attrs)
        os.write(fd, b"\x1bM7" + TEXT.encode())

        heard = {"text": ""}

        def decoded():
            out = subprocess.run(["multimon-ng", "-q", "-c", "-a", "MORSE_CW", "-d", DOT_MS,
                                  "-g", DOT_MS, "-t", "raw", out_raw],
                                 capture_output=True, text=True, timeout=60).stdout
            heard["text"] = " ".join(out.split())
            return TEXT in heard["text"]

        e2e.wait_until(decoded, "multimon-ng copying the CW", timeout=90, interval=1.0,
                       detail=lambda: heard["text"])
        e2e.check(heard["text"] == TEXT, f"multimon-ng copied {heard['text']!r}")
    finally:
        if fd is not None:
            os.close(fd)
        sim.terminate()
        sim.wait(timeout=10)
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
