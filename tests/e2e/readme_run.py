#!/usr/bin/env python3
"""The README's way to start DORV777: bash scripts/run-dorv777 in a terminal builds the
program if needed and starts it against the built-in unit stand-in, in a fresh station
directory: the sign-on screen, a key, the set-up warning, a key, the main screen, and
Alt-Q Y ends it with the end line.

Arguments: the build directory under test, which the script is told to use in place of
the source tree's own build directory, and optionally the source tree, by default the
one this file is in.
"""
import os
import shlex
import sys

import e2e

# The build is already there; the script only checks that it is up to date.
BUILD_DEADLINE_S = 300


def test(build_dir, source_dir):
    dorv = e2e.Dorv(build_dir, "readme", "sim")
    try:
        script = os.path.join(source_dir, "scripts", "run-dorv777")
        dorv.start(command=f"DORV_STATION={shlex.quote(dorv.station)} DORV_MOUSE=off "
                   f"DORV_BUILD_DIR={shlex.quote(os.path.abspath(build_dir))} "
                   f"bash {shlex.quote(script)}")
        dorv.wait_text(e2e.SIGN_ON_PROMPT, timeout=BUILD_DEADLINE_S)
        e2e.check(" Version 8.07 " in dorv.pane.text(), "no version on the sign-on screen")
        dorv.pane.keys("Enter")
        dorv.pass_setup_warning()
        dorv.wait_main_screen()
        dorv.wait_main_loop()
        code, lines = dorv.quit()
        e2e.check(code == 0, f"exit code {code}")
        e2e.check(e2e.last_nonblank(lines, 1) == ["<<< End of DORV-777 >>>"],
                  f"last line {e2e.last_nonblank(lines, 1)}")
    finally:
        dorv.close()


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    source = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else os.path.dirname(
        os.path.dirname(here))
    sys.exit(e2e.main(lambda build_dir: test(build_dir, source), sys.argv[:2]))
