#!/usr/bin/env python3
"""Browse mode and the help box in a real terminal.

- PgUp freezes the receive window and shows "<BROWSE>" over the clock; a line the unit
  sends meanwhile stays out of the window; PgUp again pages back; End puts the window
  back and then shows the line that waited.
- "Save Buffer to Disk" from the Buffer menu writes the ring to USERDATA\ZUDORER.IZI.
- Alt-H opens the help page of the mode below the status row; Esc closes it and the
  rows it covered come back.
"""
import os
import sys

import e2e

HELP_LAST_LINE = "Enter a Command or Press Esc to exit HELP"


def window_text(dorv):
    return [row[1:79].rstrip() for row in dorv.receive_window()]


def test(build_dir):
    line = e2e.LinePty()
    dorv = e2e.Dorv(build_dir, "browse", line.path)
    try:
        dorv.start_to_main_loop()
        line.write(b"".join(b"LINE %02d\r\n" % i for i in range(1, 31)))
        e2e.wait_until(lambda: window_text(dorv)[-2] == "LINE 30", "the received lines",
                       detail=dorv.pane.dump)
        before = window_text(dorv)

        dorv.pane.keys("PPage")
        e2e.wait_until(lambda: dorv.status_row()[70:78] == "<BROWSE>", "the browse indicator",
                       detail=dorv.pane.dump)
        line.write(b"WHILE BROWSING\r\n")
        dorv.pane.keys("PPage")
        e2e.wait_until(lambda: window_text(dorv)[0] == "LINE 05", "a page back",
                       detail=dorv.pane.dump)
        e2e.check("WHILE BROWSING" not in dorv.pane.text(), "text shown while browsing")

        dorv.pane.keys("End")
        e2e.wait_until(lambda: window_text(dorv)[-2] == "WHILE BROWSING", "the text that waited",
                       detail=dorv.pane.dump)
        e2e.check(window_text(dorv)[:-2] == before[1:-1],
                  "the window after End:\n" + dorv.pane.dump())
        e2e.check(dorv.status_row()[70:78] != "<BROWSE>", "the indicator stayed")

        # The whole ring saved from the Buffer menu, under the name the field offers.
        saved = os.path.join(dorv.station, "USERDATA", "ZUDORER.IZI")
        dorv.pane.keys("F10")
        dorv.wait_text("Buffer")
        dorv.pane.type("b")
        dorv.wait_text("Save Buffer to Disk")
        dorv.pane.type("2")
        dorv.wait_text("Enter Filename:")
        dorv.pane.keys("Enter")
        e2e.wait_until(lambda: os.path.exists(saved) and open(saved, "rb").read().endswith(b"\x1a"),
                       "the saved file", detail=dorv.pane.dump)
        with open(saved, "rb") as f:
            data = f.read()
        e2e.check(data.endswith(b"LINE 30\r\nWHILE BROWSING\r\n\x1a") and b"LINE 01\r\n" in data,
                  f"saved: ...{data[-60:]!r}")
        dorv.wait_gone("SAVING")

        typed_rows = dorv.pane.lines()[e2e.STATUS_ROW:]
        dorv.pane.keys("M-h")
        dorv.wait_text(HELP_LAST_LINE)
        e2e.check("Alt F3 = Initial Call Up" in dorv.pane.text(),
                  "the BAUDOT page:\n" + dorv.pane.dump())
        dorv.pane.keys("Escape")
        dorv.wait_gone(HELP_LAST_LINE)
        # The box goes row by row: the rows under it are back once the last one is.
        e2e.wait_until(lambda: dorv.pane.lines()[e2e.STATUS_ROW:] == typed_rows,
                       "the rows under the help box as they were",
                       detail=lambda: "before:\n" + "\n".join(typed_rows) + "\n"
                       + dorv.pane.dump())

        code, _ = dorv.quit()
        e2e.check(code == 0, f"exit code {code}")
        dorv.check_terminal_restored()
    finally:
        dorv.close()
        line.close()


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
