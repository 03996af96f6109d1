#!/usr/bin/env python3
"""DORV777 on each terminal description users have: the colours, and the way out.

In a tmux pane, DORV777 runs with TERM set, in separate runs, to xterm, linux, screen,
vt100, xterm-256color and tmux-256color. On its main screen the magenta frame and the
status line (black on magenta) must show in the closest colours the description has
(8 colours, 256, or none at all on a vt100), and Alt-Q then Y must end the program,
with Alt-Q typed both as Esc q and as the 8-bit meta character (U+00F1) that a stock
xterm sends.
"""
import sys
from concurrent.futures import ThreadPoolExecutor

import e2e

EXIT_QUESTION = "Exit Program  (Y/N)?"
END_LINE = "<<< End of DORV-777 >>>"

# TERM, then (foreground, background) of the frame corner and of the status line's text.
TERMINALS = [
    ("xterm", (5, 0), (0, 5)),
    ("linux", (5, 0), (0, 5)),
    ("screen", (5, 0), (0, 5)),
    ("vt100", (None, None), (None, None)),
    ("xterm-256color", (127, 16), (16, 127)),
    ("tmux-256color", (127, 16), (16, 127)),
]
ALT_Q = {"esc": ("keys", "M-q"), "meta": ("hex", "c3 b1")}


def run_case(build_dir, term, frame, status, form):
    line = e2e.LinePty()
    dorv = e2e.Dorv(build_dir, f"kinds-{term}-{form}", line.path, {"TERM": term})
    with e2e.case(f"TERM={term}, Alt-Q as {form}", dorv, line):
        dorv.start_to_main_loop()
        cells = dorv.pane.cells()
        findings = e2e.Findings()
        corner = cells[0][0][1:]
        status_text = cells[e2e.STATUS_ROW - 1][2][1:]  # the T of "TB→Hold"
        if corner != frame:
            findings.add(f"frame in {corner}, expected {frame}")
        if status_text != status:
            findings.add(f"status line in {status_text}, expected {status}")
        how, what = ALT_Q[form]
        if how == "keys":
            dorv.pane.keys(what)
        else:
            dorv.pane.tmux("send-keys", "-t", "e2e", "-H", *what.split())
        dorv.wait_text(EXIT_QUESTION)
        dorv.pane.keys("y")
        code, lines = dorv.wait_exit()
        if code != 0 or e2e.last_nonblank(lines, 1) != [END_LINE]:
            findings.add(f"ended with {code} and {e2e.last_nonblank(lines, 1)}")
        findings.check("; ")


def test(build_dir):
    cases = [(t, f, s, form) for t, f, s in TERMINALS for form in ALT_Q]
    with ThreadPoolExecutor(max_workers=6) as pool:
        futures = [pool.submit(run_case, build_dir, *c) for c in cases]
        failures = []
        for future in futures:
            try:
                future.result()
            except e2e.Failure as failure:
                failures.append(str(failure))
    e2e.check(not failures, "\n".join(failures))


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
