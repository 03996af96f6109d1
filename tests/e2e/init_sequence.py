#!/usr/bin/env python3
"""What DORV777 sends the unit at start-up, as it arrives on a real pty.

With no DORV777.CFG the station settings are the defaults (BAUDOT, tone 1, no station
call, SEL-FEC code CQCQ, no ARQ code, US on space on, anti-noise off), so the
initialisation is: the CAN of the buffer clearing and ESC "M3" of the mode change from
BAUDOT, then ESC "T1", ESC "L0", ESC "FCQCQ", ESC "K3", each after a 125 ms pause, a 2 s
pause, CAN, ESC "K1" and ESC "?", 125 ms apart. Nothing else is sent before it, nothing
after it. The pauses are checked from below only: a slow machine makes them longer,
never shorter. Each is timed by when this script read the bytes, so a reader that ran
late for one byte shortens the gap behind it; every single pause must therefore show
at least half its length (no pause at all is a few milliseconds at 1200 bit/s), and
the whole span from the first pause to the last at nearly the sum of them, since a
late read shortens one gap only by what it lengthens the one before.
"""
import sys
import time

import e2e

ESC, CAN = b"\x1b", b"\x18"
# (command, the pause before it in ms, or None where none is asked for)
EXPECTED = [
    (CAN, None),
    (ESC + b"M3", None),
    (ESC + b"T1", 125),
    (ESC + b"L0", 125),
    (ESC + b"FCQCQ", 125),
    (ESC + b"K3", 125),
    (CAN, 125 + 2000),
    (ESC + b"K1", 125),
    (ESC + b"?", 125),
]
SINGLE_TOLERANCE = 0.5  # one measured pause may be this much of the asked one
SPAN_TOLERANCE = 0.9  # all of them together this much of their sum


def test(build_dir):
    line = e2e.LinePty()
    dorv = e2e.Dorv(build_dir, "init", line.path)
    try:
        dorv.start()
        dorv.pass_sign_on()
        dorv.pass_setup_warning()
        dorv.wait_main_screen()
        expected_bytes = b"".join(c for c, _ in EXPECTED)
        e2e.wait_until(lambda: line.count() >= len(expected_bytes), "whole initialisation",
                       timeout=30, detail=lambda: repr(line.received_bytes()))
        dorv.wait_main_loop()
        time.sleep(0.5)  # anything sent behind it would be here by now
        received = line.received()
        got = bytes(b for _, b in received)
        e2e.check(got == expected_bytes,
                  f"bytes on the line:\n  got      {got!r}\n  expected {expected_bytes!r}")

        position = 0
        report = []
        span_start = span_end = None
        asked_ms = 0
        for command, pause_ms in EXPECTED:
            first = received[position][0]
            if position:
                gap_ms = (first - received[position - 1][0]) * 1000
                report.append(f"{command!r}: {gap_ms:.0f} ms after the previous byte")
                if pause_ms is not None:
                    e2e.check(gap_ms >= pause_ms * SINGLE_TOLERANCE,
                              f"{command!r} came {gap_ms:.0f} ms after the previous "
                              f"command, expected a {pause_ms} ms pause\n" + "\n".join(report))
                    if span_start is None:
                        span_start = received[position - 1][0]
                    span_end = first
                    asked_ms += pause_ms
            position += len(command)
        print("\n".join(report))
        span_ms = (span_end - span_start) * 1000
        e2e.check(span_ms >= asked_ms * SPAN_TOLERANCE,
                  f"the pauses took {span_ms:.0f} ms in all, expected at least {asked_ms} ms\n"
                  + "\n".join(report))

        code, _ = dorv.quit()
        e2e.check(code == 0, f"exit code {code}")
        e2e.check(line.count() == len(expected_bytes),
                  f"sent at exit: {line.received_bytes()[len(expected_bytes):]!r}")
    finally:
        dorv.close()
        line.close()


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
