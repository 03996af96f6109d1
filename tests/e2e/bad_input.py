#!/usr/bin/env python3
"""Received text is outside input: terminal control sequences in it never reach the
user's terminal, and nothing is answered back on the line.

The far end sends, each between two markers on a line of its own, a window-title OSC,
a screen clear, the alternate-screen switch, cursor-position and device-attribute
requests, the same request with the 8-bit CSI, a DCS query, an 8-bit OSC and ENQ. The
receive window must show only the printable characters of each (the rest is dropped on
receipt); the stream DORV777 writes to the terminal from then on (tmux pipe-pane) must
hold none of the sequences, the pane's title must stay, and the line must stay silent.
"""
import os
import sys
import time

import e2e

# (bytes the far end sends, what the receive window shows of them)
HOSTILE = [
    (b"\x1b]0;title\x07", "]0;title"),
    (b"\x1b[2J", "[2J"),
    (b"\x1b[?1049h", "[?1049h"),
    (b"\x1b[6n", "[6n"),
    (b"\x1b[c", "[c"),
    (b"\x9b6n", "6n"),
    (b"\x1bP+q544e\x1b\\", "P+q544e\\"),
    (b"\x9d0;t2\x9c", "0;t2"),
    (b"\x05", ""),
]
# What must not appear in the terminal stream once the bytes were sent.
FORBIDDEN = [b"\x1b]0;title", b"\x1b[2J", b"\x1b[?1049h", b"\x1b[6n", b"\x1b[c",
             b"\x1bP", b"\x1b]", b"\x05"]
FORBIDDEN_CODE_POINTS = ["\x9b", "\x9d", "\x9c"]  # C1 controls, as characters


def test(build_dir):
    line = e2e.LinePty()
    dorv = e2e.Dorv(build_dir, "badinput", line.path)
    stream = os.path.join(dorv.workdir, "terminal.stream")
    try:
        dorv.pane.pipe_to(stream)
        title = dorv.pane.title()
        dorv.start_to_main_loop()
        sent_by_program = line.count()
        offset = os.path.getsize(stream)

        expected = []
        for i, (data, shown) in enumerate(HOSTILE):
            line.write(b"A%d" % i + data + b"Z%d\r\n" % i)
            expected.append(f"A{i}{shown}Z{i}")
        last = expected[-1]
        e2e.wait_until(lambda: any(r[1:79].rstrip() == last for r in dorv.receive_window()),
                       "last marker line in the receive window", detail=dorv.pane.dump)
        shown = [r[1:79].rstrip() for r in dorv.receive_window()]
        while shown and not shown[-1]:  # the line the last line end opened
            shown.pop()
        shown = shown[len(shown) - len(expected):]
        e2e.check(shown == expected,
                  "receive window:\n  " + "\n  ".join(shown) + "\nexpected:\n  "
                  + "\n  ".join(expected))

        time.sleep(1.0)  # an answer, if any, would have come by now
        e2e.check(line.count() == sent_by_program,
                  f"answered on the line: {line.received_bytes()[sent_by_program:]!r}")
        e2e.check(dorv.pane.title() == title,
                  f"pane title changed to {dorv.pane.title()!r}")
        with open(stream, "rb") as f:
            f.seek(offset)
            written = f.read()
        e2e.check(written, "nothing was drawn for the received lines")
        for sequence in FORBIDDEN:
            e2e.check(sequence not in written,
                      f"{sequence!r} reached the terminal: ...{written[-200:]!r}")
        text = written.decode("utf-8", errors="replace")
        for code_point in FORBIDDEN_CODE_POINTS:
            e2e.check(code_point not in text, f"C1 control {code_point!r} reached the terminal")

        code, _ = dorv.quit()
        e2e.check(code == 0, f"exit code {code}")
        dorv.check_terminal_restored()
    finally:
        dorv.close()
        line.close()


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
