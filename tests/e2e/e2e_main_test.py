#!/usr/bin/env python3
"""e2e.main removes the temporary directories a case made when it passes, and keeps
them, telling where, when it fails or the test itself breaks."""
import contextlib
import io
import os
import shutil
import sys

import e2e


def run_case(body):
    """Runs body through e2e.main in a case that made a directory first; gives the exit
    code, the output and that directory."""
    made = []

    def test(build_dir):
        made.append(e2e.temp_dir("dorv-e2e-harness-test-"))
        body()

    out = io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
        code = e2e.main(test, ["some_case.py", "."])
    return code, out.getvalue(), made[0]


def passes():
    pass


def fails():
    raise e2e.Failure("on purpose")


def breaks():
    raise RuntimeError("a fault of the test itself")


def main():
    problems = []
    code, out, made = run_case(passes)
    if code != 0 or os.path.exists(made):
        problems.append(f"passed case: exit code {code}, {made} left behind")
    for body in (fails, breaks):
        code, out, made = run_case(body)
        if code != 1 or not os.path.isdir(made) or f"kept for a look: {made}" not in out:
            problems.append(f"{body.__name__}: exit code {code}, {made} not kept or not "
                            f"told:\n{out}")
        shutil.rmtree(made, ignore_errors=True)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
