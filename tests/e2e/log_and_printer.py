#!/usr/bin/env python3
"""The station log and the printer echo through DORV777 on a real pty.

A CQ from the far end gives the caller's call; Alt-L opens a log entry ("Log" on the
status row) and Alt-L again writes the contact to USERDATA/DORV.LOG as one CR LF line.
With DORV_LPT1 naming a file, and then "|cat >> FILE", Alt-P ("Ptr") echoes what is
received from then on to the printer, and Alt-P again ejects the page (CR and form
feed, the page length being 60), which also ends the command's print job.
"""
import os
import re
import sys

import e2e

CQ = "CQ CQ CQ DE K1ABC K1ABC K"
LOG_LINE = re.compile(
    r"^ \d\d/\d\d/\d\d - \d{4} to \d{4} UTC - RTTY  - Call: K1ABC        - Op: \r\n$")


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return b""


def wait_status(dorv, column, text):
    e2e.wait_until(lambda: dorv.pane.at(column, e2e.STATUS_ROW, len(text)) == text,
                   f"status row {text!r}", detail=dorv.pane.dump)


def echo_to_printer(build_dir, name, printer, printed_file, log_contact):
    line = e2e.LinePty()
    dorv = e2e.Dorv(build_dir, name, line.path, env={"DORV_LPT1": printer})
    try:
        dorv.start_to_main_loop()
        dorv.pane.keys("M-p")
        wait_status(dorv, 29, "Ptr")
        line.write_paced(b"\r\n" + CQ.encode() + b"\r\n")
        wait_status(dorv, 35, "F1\u2192K1ABC")
        if log_contact:
            dorv.pane.keys("M-l")
            wait_status(dorv, 23, "Log")
            dorv.pane.keys("M-l")
            wait_status(dorv, 23, "---")
            log = os.path.join(dorv.station, "USERDATA", "DORV.LOG")
            e2e.wait_until(lambda: LOG_LINE.match(read(log).decode("ascii", "replace")),
                           "the contact in DORV.LOG", detail=lambda: repr(read(log)))
            wait_status(dorv, 35, "F1\u2192His Call")
        dorv.pane.keys("M-p")
        wait_status(dorv, 29, "---")
        expected = b"\r\n" + CQ.encode() + b"\r\n\r\x0c"
        e2e.wait_until(lambda: read(printed_file) == expected, f"the printed text ({name})",
                       detail=lambda: repr(read(printed_file)))
        code, _ = dorv.quit()
        e2e.check(code == 0, f"exit code {code}")
    finally:
        dorv.close()
        line.close()


def test(build_dir):
    work = e2e.temp_dir("dorv-e2e-printer-")
    printed = os.path.join(work, "printer.txt")
    echo_to_printer(build_dir, "printer_file", printed, printed, log_contact=True)
    piped = os.path.join(work, "piped.txt")
    echo_to_printer(build_dir, "printer_pipe", f"|cat >> {piped}", piped, log_contact=False)


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
