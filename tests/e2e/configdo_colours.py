#!/usr/bin/env python3
"""CONFIGDO in a real terminal. Without DORV777.EXE: exit code 250 and its line after the
screen is given back. On a copy of the built DORV777.EXE: the overall background
stepped from Black to Blue and saved; the last line and exit code; only that byte of the
copy changed; then DORV777 started from the copy draws its main screen on the new
background, in the colour CONFIGDO's label showed it.
"""
import os
import shlex
import shutil
import sys

import e2e

NO_FILE_LINE = "<<< *** ERROR: Can't find DORV777.EXE file >>>"


def test(build_dir):
    dist = os.path.join(build_dir, "dist")
    configdo = os.path.join(dist, "CONFIGDO.EXE")
    e2e.check(os.access(configdo, os.X_OK), f"{configdo} is not built")
    line = e2e.LinePty()
    dorv = e2e.Dorv(build_dir, "configdo", line.path)
    try:
        copy = os.path.join(dorv.station, "DORV777.EXE")
        dorv.exe = copy
        pane = dorv.pane

        dorv.start(command=shlex.quote(configdo))
        code, lines = dorv.wait_exit()
        e2e.check(code == 250, f"CONFIGDO without DORV777.EXE: exit code {code}")
        e2e.check(NO_FILE_LINE in e2e.last_nonblank(lines, 3),
                  f"last lines {e2e.last_nonblank(lines, 3)!r}")
        dorv.check_terminal_restored()

        shutil.copy2(os.path.join(dist, "DORV777.EXE"), copy)
        with open(copy, "rb") as f:
            original = f.read()
        dorv.clear_pane()
        dorv.start(command=shlex.quote(configdo))
        _, blue = e2e.configdo_save_blue_background(dorv)
        with open(copy, "rb") as f:
            e2e.check_only_background_saved(original, f.read())
        e2e.check(os.access(copy, os.X_OK), "the copy is no longer executable")

        dorv.clear_pane()
        dorv.start()
        dorv.pass_sign_on()
        dorv.pass_setup_warning()
        dorv.wait_main_screen()
        cells = pane.cells()
        inside = cells[2][40]  # the receive window, row 3
        e2e.check(inside[2] == blue,
                  f"the receive window's background is {inside[2]!r}, expected {blue!r}\n"
                  + pane.dump())
        dorv.wait_main_loop()
        code, _ = dorv.quit()
        e2e.check(code == 0, f"DORV777's exit code {code}")
    finally:
        dorv.close()
        line.close()


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
