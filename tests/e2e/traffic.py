#!/usr/bin/env python3
"""Text both ways through DORV777 on a real pty.

Sending: text typed in the type-ahead window waits while the link is in receive state;
F2 switches to transmit and the released words leave one character at a time at the
line's pace, the last word held back (word mode) until F2 again releases it with the
end-of-over TAB behind it, after which nothing more goes out. The status row shows
"TB->Xfer" and "TB->Hold" on the way.

Receiving: a CQ call written by the far end appears in the receive window, and the
caller's call after " DE " is captured onto the status row.
"""
import sys
import time

import e2e

TYPED = "CQ CQ DE TEST"
CHAR_TIME_S = 10 / 1200  # 1200 bit/s, 8N1
ARROW = "\u2192"


def type_ahead_window(dorv):
    return [row[1:79].rstrip() for row in dorv.pane.lines()[16:24]]


def sent_since(line, start):
    return line.received_bytes()[start:]


def wait_status(dorv, column, text):
    e2e.wait_until(lambda: dorv.pane.at(column, e2e.STATUS_ROW, len(text)) == text,
                   f"status row {text!r}", detail=dorv.pane.dump)


def test(build_dir):
    line = e2e.LinePty()
    dorv = e2e.Dorv(build_dir, "traffic", line.path)
    try:
        dorv.start_to_main_loop()
        start = line.count()

        dorv.pane.type(TYPED)
        e2e.wait_until(lambda: TYPED in type_ahead_window(dorv), "typed text in its window",
                       detail=dorv.pane.dump)
        time.sleep(0.3)
        e2e.check(sent_since(line, start) == b"",
                  f"sent while in receive state: {sent_since(line, start)!r}")

        dorv.pane.keys("F2")
        wait_status(dorv, 3, f"TB{ARROW}Xfer")
        released = b"CQ CQ DE "
        e2e.wait_until(lambda: sent_since(line, start) == released, "released words",
                       detail=lambda: repr(sent_since(line, start)))
        stamps = [t for t, _ in line.received()[start:]]
        span = stamps[-1] - stamps[0]
        e2e.check(span >= (len(released) - 1) * CHAR_TIME_S * 0.5,
                  f"{len(released)} characters within {span * 1000:.1f} ms: "
                  "not paced at the line's speed")
        time.sleep(0.5)
        e2e.check(sent_since(line, start) == released,
                  f"the unfinished word went out: {sent_since(line, start)!r}")

        dorv.pane.keys("F2")
        wait_status(dorv, 3, f"TB{ARROW}Hold")
        over = (TYPED + "\t").encode()
        e2e.wait_until(lambda: sent_since(line, start) == over, "the rest of the over and TAB",
                       detail=lambda: repr(sent_since(line, start)))
        time.sleep(0.5)
        e2e.check(sent_since(line, start) == over,
                  f"sent after the TAB: {sent_since(line, start)[len(over):]!r}")

        cq = "CQ CQ CQ DE K1ABC K1ABC K"
        line.write_paced(b"\r\n" + cq.encode() + b"\r\n")
        e2e.wait_until(lambda: any(row[1:79].rstrip() == cq for row in dorv.receive_window()),
                       "received CQ in the receive window", detail=dorv.pane.dump)
        wait_status(dorv, 35, f"F1{ARROW}K1ABC       ")

        code, _ = dorv.quit()
        e2e.check(code == 0, f"exit code {code}")
        dorv.check_terminal_restored()
    finally:
        dorv.close()
        line.close()


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
