#!/usr/bin/env python3
"""The whole station from F10 and the mouse, in tmux with the serial port on a pty.

F10, a walk along the bar and back to Mode, choosing "4 Amtor": the mode change bytes
reach the line and the status line shows AMTOR. set-Up, Station Call: a new call, its
derived ARQ code shown and sent. Save Set Up: DORV777.CFG has 63 bytes with the call,
the code and the mode. Then the mouse through the terminal's reports: both buttons
open the bar as F10 does, a left click opens the pull-down as Enter does, and a right
click backs out as Esc. The terminal resized while the pull-down is open: the screen
comes back as it was.
"""
import os
import sys
import time

import e2e

ESC = b"\x1b"


def mouse(pane, *reports):
    """SGR mouse reports (button code, press) at cell 40, 10, as the terminal sends
    them."""
    for button, press in reports:
        pane.type(f"\x1b[<{button};40;10{'M' if press else 'm'}")
        time.sleep(0.05)


def test(build_dir):
    line = e2e.LinePty()
    dorv = e2e.Dorv(build_dir, "menus", line.path, env={"DORV_MOUSE": "on"})
    pane = dorv.pane
    try:
        dorv.start_to_main_loop()
        status = dorv.status_row

        pane.keys("F10")
        e2e.wait_until(lambda: "Mode   Speed   sHift" in status(), "menu bar",
                       detail=pane.dump)
        for k in ("Right", "Right", "Left", "Left"):
            pane.keys(k)
            time.sleep(0.2)
        pane.keys("Enter")
        dorv.wait_text("4 Amtor")
        sent_before = line.count()
        for k in ("Down", "Down", "Down"):
            pane.keys(k)
            time.sleep(0.1)
        pane.keys("Enter")
        e2e.wait_until(lambda: "AMTOR" in status(), "AMTOR on the status line",
                       detail=pane.dump)
        e2e.wait_until(lambda: ESC + b"M4" in line.received_bytes()[sent_before:],
                       "the mode change on the line",
                       detail=lambda: repr(line.received_bytes()[sent_before:]))
        dorv.wait_gone("WARNING - ARQ Code Not Set")

        pane.keys("F10")
        e2e.wait_until(lambda: "Mode   Speed" in status(), "menu bar", detail=pane.dump)
        pane.type("u")
        dorv.wait_text("4 Station Call")
        pane.type("4")
        dorv.wait_text("Enter Station Call:")
        pane.type("dl1abc")
        dorv.wait_text("DL1ABC")
        pane.keys("Enter")
        dorv.wait_text("Enter ARQ code: DABC")
        sent_before = line.count()
        pane.keys("Enter")
        e2e.wait_until(lambda: ESC + b"HDABC" in line.received_bytes()[sent_before:],
                       "the derived ARQ code on the line",
                       detail=lambda: repr(line.received_bytes()[sent_before:]))

        pane.keys("F10")
        e2e.wait_until(lambda: "Mode   Speed" in status(), "menu bar", detail=pane.dump)
        pane.keys("Enter")  # the bar opens on set-Up, the menu used last
        dorv.wait_text("7 Save Set Up")
        pane.type("7")
        dorv.wait_text("Save Set Up (Y/N)?")
        pane.type("y")
        cfg = os.path.join(dorv.station, "DORV777.CFG")
        e2e.wait_until(lambda: os.path.exists(cfg) and os.path.getsize(cfg) == 63,
                       "DORV777.CFG of 63 bytes", detail=pane.dump)
        with open(cfg, "rb") as f:
            record = f.read()
        e2e.check(record[2:9] == b"\x06DL1ABC", f"station call in the file: {record[2:9]!r}")
        e2e.check(record[52:57] == b"\x04DABC", f"ARQ code in the file: {record[52:57]!r}")
        e2e.check(record[62] == 3, f"mode byte {record[62]} (3 is AMTOR)")

        # Left held, then the right as well, both let go: F10.
        mouse(pane, (0, True), (2, True), (0, False), (2, False))
        e2e.wait_until(lambda: "Mode   Speed" in status(), "menu bar from both buttons",
                       detail=pane.dump)
        mouse(pane, (0, True), (0, False))
        dorv.wait_text("1 SELCAL On Code")

        # The terminal made too small and large again while the pull-down is open: the
        # notice, then the same screen (the clock aside).
        before = pane.lines()
        pane.tmux("resize-window", "-t", "e2e", "-x", "60", "-y", "20")
        dorv.wait_text("Please enlarge it")
        pane.tmux("resize-window", "-t", "e2e", "-x", str(e2e.COLUMNS), "-y", str(e2e.ROWS))
        dorv.wait_text("1 SELCAL On Code")
        time.sleep(0.5)
        after = pane.lines()
        changed = [i for i in range(e2e.ROWS)
                   if before[i] != after[i] and i != e2e.STATUS_ROW - 1]
        e2e.check(not changed, "rows not as before the resize: " + ", ".join(
            f"{i + 1}: {after[i]!r}" for i in changed))
        mouse(pane, (2, True), (2, False))
        dorv.wait_gone("1 SELCAL On Code")
        mouse(pane, (2, True), (2, False))
        e2e.wait_until(lambda: "TB" in status(), "status line back after two right clicks",
                       detail=pane.dump)

        code, _ = dorv.quit()
        e2e.check(code == 0, f"exit code {code}")
    finally:
        dorv.close()
        line.close()


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
