#!/usr/bin/env python3
"""One DORV777 at a time in a station directory.

Each DORV777 runs on a pty of its own in one fresh station directory, with no band on
its stand-in. While the first runs, a second one started there ends at once with exit
code 255, the missing-port line on standard output and one line on standard error that
names the first one's process id, and the first one's lock (DORV777.LCK) stays. Killed
with SIGKILL, the first leaves its lock behind, which the next DORV777 takes over; that
one, ended by SIGTERM, removes the lock.
"""
import os
import pty
import subprocess
import sys
import tempfile
import threading

import e2e

LOCK = "DORV777.LCK"
MISSING_PORT_LINE = "*** ERROR: DORV-777 Aborted - COM1 hardware not detected"


class OnPty:
    """DORV777 started in station with a pty as its terminal, whose output is read and
    kept (so the program never waits on a full pty)."""

    def __init__(self, exe, station):
        master, slave = pty.openpty()
        env = dict(os.environ, TERM="xterm-256color", DORV_COM1="sim", DORV_SIM_QUIET="1")
        self.proc = subprocess.Popen([exe], cwd=station, env=env, stdin=slave, stdout=slave,
                                     stderr=subprocess.PIPE, start_new_session=True)
        os.close(slave)
        self.master = master
        self.output = bytearray()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while True:
            try:
                data = os.read(self.master, 4096)
            except OSError:
                return
            if not data:
                return
            self.output += data

    def wait(self, timeout=e2e.DEADLINE_S):
        try:
            code = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise e2e.Failure("the program did not end") from None
        err = self.proc.stderr.read().decode(errors="replace")
        self.reader.join(timeout=5)
        return code, err

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.proc.stderr.close()
        os.close(self.master)


def lock_owner(station):
    try:
        with open(os.path.join(station, LOCK)) as f:
            text = f.read().strip()
    except FileNotFoundError:
        return None
    return int(text) if text.isdigit() else None


def test(build_dir):
    exe = os.path.join(build_dir, "dist", "DORV777.EXE")
    with tempfile.TemporaryDirectory(prefix="dorv-station-lock-") as station:
        first = OnPty(exe, station)
        with e2e.case("second start", first):
            e2e.wait_until(lambda: lock_owner(station) == first.proc.pid, "lock of the first")
            e2e.wait_until(lambda: b"\x1b[?1049h" in first.output, "screen of the first")
            second = OnPty(exe, station)
            with e2e.case("refused", second):
                code, err = second.wait()
                out = second.output.decode(errors="replace")
                e2e.check(code == 255, f"exit code {code}")
                lines = err.splitlines()
                e2e.check(len(lines) == 1 and f"(process {first.proc.pid})" in lines[0],
                          f"standard error: {err!r}")
                e2e.check(MISSING_PORT_LINE in out, f"standard output: {out!r}")
                e2e.check(b"\x1b[?1049h" not in second.output, "the second took the screen")
            e2e.check(first.proc.poll() is None, "the first one ended")
            e2e.check(lock_owner(station) == first.proc.pid, "the first one's lock is gone")
            first.proc.kill()
            first.proc.wait()
            e2e.check(lock_owner(station) == first.proc.pid, "no stale lock after SIGKILL")

        third = OnPty(exe, station)
        with e2e.case("stale lock", third):
            e2e.wait_until(lambda: lock_owner(station) == third.proc.pid, "the lock taken over")
            e2e.wait_until(lambda: b"\x1b[?1049h" in third.output, "screen of the third")
            third.proc.terminate()
            code, _ = third.wait()
            e2e.check(code == 143, f"exit code {code} after SIGTERM")
            e2e.check(lock_owner(station) is None and not os.path.exists(
                os.path.join(station, LOCK)), "the lock stays after the end")


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
