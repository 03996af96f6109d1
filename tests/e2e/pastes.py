#!/usr/bin/env python3
"""Text pasted into the terminal is typed text, never keys that act, and a paste the
type-ahead buffer has no room for does not keep the program busy.

DORV777 runs in a tmux pane in its start mode (Baudot, a transmitting mode); tmux pastes
with bracketed paste where the program asked for it (paste-buffer -p).

- A paste holding Esc x (Alt-X, the exit box) and Esc O P (F1) shows as its plain text
  in the type-ahead window and opens nothing: no exit box, no call queued.
- A paste of 5000 characters fills the buffer to its warning; the rest is dropped at
  once, and Alt-X typed right after it opens the exit box within a few seconds (one
  beep a character would take minutes).
"""
import sys

import e2e

EXIT_BOX = "Exit Program  (Y/N)?"
FULL_WARNING = "TYPE AHEAD BUFFER"


def paste(dorv, text):
    dorv.pane.tmux("set-buffer", "-b", "e2e", "--", text)
    dorv.pane.tmux("paste-buffer", "-p", "-d", "-b", "e2e", "-t", "e2e")


def type_ahead_window(dorv):
    return "\n".join(row[1:79] for row in dorv.pane.lines()[e2e.STATUS_ROW:24])


def test(build_dir):
    line = e2e.LinePty()
    dorv = e2e.Dorv(build_dir, "pastes", line.path)
    with e2e.case("pastes", dorv, line):
        dorv.start_to_main_loop()

        paste(dorv, "PASTED \x1bx \x1bOP END")
        dorv.pane.type("Z")  # typed after the paste: once it shows, the paste is in
        e2e.wait_until(lambda: type_ahead_window(dorv).startswith("PASTED ") and
                       type_ahead_window(dorv).rstrip().endswith(" ENDZ"),
                       "the pasted text as typed", detail=dorv.pane.dump)
        e2e.check(EXIT_BOX not in dorv.pane.text(), "a pasted Esc x opened the exit box:\n" +
                  dorv.pane.dump())
        e2e.check("QRZ" not in type_ahead_window(dorv), "a pasted Esc O P queued F1's call:\n" +
                  dorv.pane.dump())

        paste(dorv, ("CQ CQ DE TEST " * 400)[:5000])
        dorv.pane.keys("M-x")
        dorv.wait_text(EXIT_BOX, timeout=10)
        e2e.check(FULL_WARNING in dorv.pane.lines()[0], "no buffer-full warning:\n" +
                  dorv.pane.dump())
        dorv.pane.keys("Escape")
        dorv.wait_gone(EXIT_BOX)
        code, _ = dorv.quit()
        e2e.check(code == 0, f"exit code {code}")
        dorv.check_terminal_restored()


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
