#!/usr/bin/env python3
"""DORV777 in a real xterm (TERM=xterm: 8 colours and 64 pairs) under Xvfb, checked on
screenshots: the sign-on (magenta frame, cyan letters, yellow version line) and the
main screen (magenta frame and status line, received text of the unit stand-in's band
in grey), at known cells of the image. Keys reach the program through key_relay.py.
The screenshots are kept in BUILD_DIR/artifacts for CI to keep with the run.

Needs the Debian packages xterm, xvfb, imagemagick and xfonts-base (scripts/install-deps
--tests); skips, saying so, when they are not there.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import time

import e2e

SKIP = 77
# xfonts-base's 6 x 13 fixed font, which has the box-drawing characters.
FONT = "-misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso10646-1"
CELL_W, CELL_H = 6, 13
ORIGIN_X, ORIGIN_Y = 1, 1  # the window's border and xterm's inner border, about
# xterm's default palette.
MAGENTA, CYAN, YELLOW, GREY = (0xCD, 0x00, 0xCD), (0x00, 0xCD, 0xCD), (0xFF, 0xFF, 0x00), \
    (0xE5, 0xE5, 0xE5)
PIXEL_RE = re.compile(r"#([0-9A-Fa-f]{6})")


def colours_at(png, column, row, columns=1, rows=1):
    """The colours in the image at a block of cells (0-based), with a pixel to spare
    each side."""
    x, y = ORIGIN_X + column * CELL_W, ORIGIN_Y + row * CELL_H
    w, h = columns * CELL_W + 3, rows * CELL_H + 3
    out = subprocess.run(["convert", png, "-crop", f"{w}x{h}+{x}+{y}", "-depth", "8", "txt:-"],
                         capture_output=True, text=True, check=True).stdout
    found = set()
    for m in PIXEL_RE.finditer(out):
        v = int(m.group(1), 16)
        found.add((v >> 16, v >> 8 & 0xFF, v & 0xFF))
    return found


class Screen:
    def __init__(self, display, directory):
        self.display, self.directory = display, directory
        self.count = 0

    def shot(self, name):
        path = os.path.join(self.directory, f"{name}.png")
        subprocess.run(["import", "-display", self.display, "-window", "root", path],
                       check=True, capture_output=True)
        return path

    def wait_for(self, name, checks, timeout=e2e.DEADLINE_S * 2):
        """Takes screenshots until every (what, column, row, columns, rows, colour)
        check finds its colour; the last one is kept under name."""
        end = time.monotonic() + timeout
        while True:
            png = self.shot(name)
            missing = [c[0] for c in checks if c[5] not in colours_at(png, *c[1:5])]
            if not missing:
                return png
            if time.monotonic() > end:
                raise e2e.Failure(f"{name}: not seen in {png}: {', '.join(missing)}")
            time.sleep(0.5)


def test(build_dir):
    needed = [p for p in ("xterm", "Xvfb", "import", "convert") if shutil.which(p) is None]
    if not os.path.exists("/usr/share/fonts/X11/misc/6x13.pcf.gz"):
        needed.append("xfonts-base's fonts")
    if needed:
        print(f"SKIP: {', '.join(needed)} not found; scripts/install-deps --tests installs "
              "xterm, xvfb, imagemagick and xfonts-base")
        sys.exit(SKIP)
    exe = os.path.join(build_dir, "dist", "DORV777.EXE")
    e2e.check(os.access(exe, os.X_OK), f"{exe} is not built")
    artifacts = os.path.join(build_dir, "artifacts")
    os.makedirs(artifacts, exist_ok=True)
    work = e2e.temp_dir("dorv-e2e-xterm-")
    station = os.path.join(work, "station")
    os.makedirs(os.path.join(station, "USERDATA"))
    fifo = os.path.join(work, "keys")
    os.mkfifo(fifo)

    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "640x400x24",
                             "-nolisten", "tcp"], pass_fds=(write_fd,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    xterm = None
    try:
        number = os.read(read_fd, 16).decode().strip()
        e2e.check(number.isdigit(), "Xvfb gave no display number")
        display = f":{number}"
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": work,
               "DISPLAY": display, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        relay = os.path.join(os.path.dirname(os.path.abspath(__file__)), "key_relay.py")
        program = (f"cd {shlex.quote(station)} && DORV_COM1=sim DORV_MOUSE=off "
                   f"DORV_SIM_SEED=7 DORV_SIM_FIRST_CALL_S=1 "
                   f"{shlex.quote(sys.executable)} {shlex.quote(relay)} {shlex.quote(fifo)} "
                   f"{shlex.quote(exe)}")
        xterm = subprocess.Popen(["xterm", "-geometry", "80x25+0+0", "-fn", FONT, "-bg",
                                  "black", "-fg", "gray90", "-e", "sh", "-c", program],
                                 env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        screen = Screen(display, artifacts)
        screen.wait_for("xterm-sign-on", [
            ("magenta frame", 4, 2, 1, 1, MAGENTA),
            ("cyan letters", 8, 5, 64, 6, CYAN),
            ("yellow version line", 32, 11, 14, 1, YELLOW),
            ("the prompt", 24, 21, 32, 1, YELLOW),
        ])
        with open(fifo, "wb", buffering=0) as keys:
            keys.write(b"\r")
            # No DORV777.CFG: the set-up warning, until a key.
            screen.wait_for("xterm-set-up-warning", [("the prompt", 18, 15, 44, 1, YELLOW)])
            keys.write(b"\r")
            screen.wait_for("xterm-main-screen", [
                ("magenta frame", 0, 0, 1, 1, MAGENTA),
                ("magenta status line", 1, 15, 10, 1, MAGENTA),
                ("received text in grey", 1, 1, 78, 14, GREY),
            ], timeout=60)
    finally:
        if xterm is not None:  # xterm hangs the program up as it goes
            xterm.terminate()
            xterm.wait()
        xvfb.terminate()
        xvfb.wait()
        os.close(read_fd)
    print(f"screenshots: {artifacts}/xterm-sign-on.png, {artifacts}/xterm-main-screen.png")


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
