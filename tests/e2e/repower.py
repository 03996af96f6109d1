#!/usr/bin/env python3
"""The stand-in's power switch, which "Re-Power TONO Then Press Any Key" asks for.

tono-sim: Enter on its terminal and SIGUSR1 each switch the unit off and on; a unit
that was told US on space and K1 answers ESC "?" with both off again.

The built-in stand-in: nobody can reach its switch, so it is switched off and on when
the prompt is answered. DORV777's "Re-Initialize Tono" then leaves the unit as the
program's settings say (US on space on by default), where before the toggles of the
initialisation flipped it off.
"""
import os
import pty
import signal
import sys
import tty

import e2e

ESC = b"\x1b"


def status(line, since, timeout=20):
    """The unit's answer to ESC "?" after the byte count since."""
    line.write(ESC + b"?")
    e2e.wait_until(lambda: line.received_bytes()[since:].count(b"\r\n") >= 5,
                   "the unit's status answer", timeout=timeout)
    return line.received_bytes()[since:].decode("ascii", "replace")


def switched_off_and_on(line, switch):
    """Sets US on space and K1, uses the switch, and returns the status answers before
    and after it took effect (asked again until the answer changes, or the deadline)."""
    line.write(ESC + b"K3" + ESC + b"K1")
    before = status(line, len(line.received_bytes()))
    switch()
    answers = [""]

    def changed():
        # A question that reached the unit as it was switched off is lost with it.
        try:
            answers.append(status(line, len(line.received_bytes()), timeout=2))
        except e2e.Failure:
            return False
        return "USOS OFF" in answers[-1]

    try:
        e2e.wait_until(changed, "the unit switched off and on", timeout=10, interval=0.5)
    except e2e.Failure:
        pass  # told below, with the answer
    return before, answers[-1]


class SimLine:
    """tono-sim's pty, opened as a program would, with what the unit sent."""

    def __init__(self, path):
        self.fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.fd)
        self.got = b""

    def write(self, data):
        os.write(self.fd, data)

    def received_bytes(self):
        os.set_blocking(self.fd, False)
        try:
            while True:
                chunk = os.read(self.fd, 4096)
                if not chunk:
                    break
                self.got += chunk
        except BlockingIOError:
            pass
        return self.got

    def close(self):
        os.close(self.fd)


def test_tono_sim(build_dir):
    terminal, terminal_far = pty.openpty()  # tono-sim's own terminal, not controlling it
    sim = e2e.TonoSim(build_dir, "7", "3600", args=["--quiet"], stdin=terminal_far)
    line = SimLine(sim.path)
    try:
        for name, switch in (("SIGUSR1", lambda: sim.process.send_signal(signal.SIGUSR1)),
                             ("Enter", lambda: os.write(terminal, b"\n"))):
            before, after = switched_off_and_on(line, switch)
            e2e.check("USOS ON" in before and "K1 ON" in before,
                      f"the unit did not take K3 and K1: {before!r}")
            e2e.check("USOS OFF" in after and "K1 OFF" in after and "MODE BAUDOT" in after,
                      f"{name} did not switch the unit off and on: {after!r}")
    finally:
        line.close()
        sim.close()
        os.close(terminal)
        os.close(terminal_far)


def test_built_in(build_dir):
    dorv = e2e.Dorv(build_dir, "repower", "sim", env={"DORV_SIM_QUIET": "1"})
    try:
        dorv.start_to_main_loop()
        shown = "\n".join(dorv.receive_window())
        e2e.check("USOS ON" in shown, "the first initialisation's answer:\n" + dorv.pane.dump())
        dorv.pane.keys("F10")
        dorv.wait_text("mIsc")
        dorv.pane.keys("i")
        dorv.wait_text("Re-Initialize Tono")
        dorv.pane.keys("3")
        dorv.press_past("Re-Power TONO Then Press Any Key", key="x")
        dorv.wait_text(e2e.INIT_MESSAGE)
        dorv.wait_main_loop()
        rows = [row for row in dorv.receive_window() if "USOS" in row]
        e2e.check(len(rows) >= 2, "no second status answer:\n" + dorv.pane.dump())
        e2e.check("USOS ON" in rows[-1],
                  "after Re-Initialize the unit has US on space off:\n" + dorv.pane.dump())
        code, _ = dorv.quit()
        e2e.check(code == 0, f"exit code {code}")
    finally:
        dorv.close()


def test(build_dir):
    test_tono_sim(build_dir)
    test_built_in(build_dir)


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
