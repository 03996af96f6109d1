#!/usr/bin/env python3
"""A serial device DORV777 cannot open is reported before the screen is taken.

DORV777 runs from a shell in a tmux pane with DORV_COM1 naming, in separate runs, a
device that does not exist, a pty it may not open (run as an unprivileged user with
runuser, or with the pty's permissions taken away when the test is not root), and a
pty that another program holds (an exclusive flock, as serial programs take). Each run
must end at once with exit code 255: one line on standard error naming DORV_COM1, the
reason and what to do, the missing-port line on standard output, and no screen drawn
(the terminal never switched to the alternate screen).
"""
import fcntl
import os
import shlex
import sys

import e2e

MISSING_PORT_LINE = "*** ERROR: DORV-777 Aborted - COM1 hardware not detected"
ALTERNATE_SCREEN = b"\x1b[?1049h"


def run_case(build_dir, name, device, reason, advice, as_nobody=False):
    dorv = e2e.Dorv(build_dir, f"refused-{name}", device)
    stream = os.path.join(dorv.workdir, "terminal.stream")
    err_path = os.path.join(dorv.workdir, "stderr")
    with e2e.case(name, dorv):
        dorv.pane.pipe_to(stream)
        assignments = " ".join(f"{k}={shlex.quote(v)}" for k, v in dorv.env.items())
        program = f"{assignments} {shlex.quote(dorv.exe)} 2> {shlex.quote(err_path)}"
        if as_nobody:
            for d in (dorv.workdir, dorv.station):
                os.chmod(d, 0o755)
            program = (f"runuser -u nobody -- env {assignments} {shlex.quote(dorv.exe)} "
                       f"2> {shlex.quote(err_path)}")
        dorv.start(program)
        code, lines = dorv.wait_exit()
        dorv.pane.unpipe()
        with open(err_path) as f:
            err_lines = f.read().splitlines()
        with open(stream, "rb") as f:
            raw = f.read()
        findings = e2e.Findings()
        if code != 255:
            findings.add(f"exit code {code}, expected 255")
        if len(err_lines) != 1:
            findings.add(f"standard error has {len(err_lines)} lines: {err_lines}")
        else:
            line = err_lines[0]
            expected = f"DORV777: DORV_COM1={device}: {reason}; "
            if not line.startswith(expected):
                findings.add(f"line {line!r} does not begin {expected!r}")
            if advice not in line:
                findings.add(f"line {line!r} does not say {advice!r}")
        last = e2e.last_nonblank(lines, 1)
        if last != [MISSING_PORT_LINE]:
            findings.add(f"last line {last}, expected {MISSING_PORT_LINE!r}")
        if ALTERNATE_SCREEN in raw or e2e.SIGN_ON_PROMPT.encode() in raw:
            findings.add("the screen was drawn")
        findings.check()


def test(build_dir):
    run_case(build_dir, "missing", "/nonexistent/ttyUSB7", "does not exist", "DORV_COM1")

    line = e2e.LinePty()
    try:
        if os.getuid() == 0:
            run_case(build_dir, "permission", line.path, "permission denied",
                     "usermod -aG", as_nobody=True)
        else:
            os.chmod(line.path, 0)
            run_case(build_dir, "permission", line.path, "permission denied", "usermod -aG")
    finally:
        line.close()

    line = e2e.LinePty()
    holder = os.open(line.path, os.O_RDWR | os.O_NOCTTY)
    try:
        fcntl.flock(holder, fcntl.LOCK_EX | fcntl.LOCK_NB)
        run_case(build_dir, "held", line.path, "locked by another program",
                 f"fuser -v {line.path}")
    finally:
        os.close(holder)
        line.close()


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
