#!/usr/bin/env python3
"""How long a paste takes to reach DORV777's type-ahead window, through tmux.

DORV777 runs in an 80 x 25 pane of a private tmux server (as side_by_side.py runs it,
COM1 on a pty whose far end is read and dropped). Once it is in its main loop, N
characters (default 1000: words of capitals and digits, numbered, so a lost or swapped
key shows) go in as one tmux paste; the time from the paste to the screen showing the
last of them is the figure. The window must then show the end of the pasted text word
for word, or the run shows the screen.

Usage:
  bench/paste.py [build=DIR] [count=N] [runs=N]
"""
import os
import sys
import tempfile
import time

import side_by_side as sbs

DEADLINE_S = 60.0


def pasted_text(count):
    words, n = [], 0
    while sum(len(w) + 1 for w in words) < count:
        words.append(f"W{n:03d}")
        n += 1
    return " ".join(words)[:count - 3] + " ZQ"


def one_run(build, count, run):
    sbs.SOCKET = f"dorv-paste-{os.getpid()}-{run}"  # a fresh tmux server each run
    workdir = tempfile.mkdtemp(prefix="dorv-paste-")
    conf = os.path.join(workdir, "tmux.conf")
    with open(conf, "w") as f:
        f.write("set -g status off\nset -g default-terminal tmux-256color\n")
    sbs.tmux("-f", conf, "start-server", ";", "new-session", "-d", "-s", "keeper", "sleep 1d")
    try:
        command, steps = sbs.PRESETS["dorv"]
        s = sbs.Subject(f"dorv{run}", command, steps, workdir, build, "tmux-256color")
        s.run_steps()
        time.sleep(2.0)
        text = pasted_text(count)
        path = os.path.join(workdir, "paste.txt")
        with open(path, "w") as f:
            f.write(text)
        sbs.tmux("load-buffer", "-b", "p", path)
        start = time.monotonic()
        sbs.tmux("paste-buffer", "-b", "p", "-t", s.session)
        end = start + DEADLINE_S
        while "ZQ" not in s.screen():
            if time.monotonic() > end:
                raise SystemExit("the paste did not arrive:\n" + s.screen())
            time.sleep(0.005)
        took = time.monotonic() - start
        time.sleep(0.3)
        screen = s.screen()
        # The window's rows below the status row, words wrapped: what they show must be
        # the end of the pasted text, word for word.
        rows = screen.splitlines()
        status = max(i for i, row in enumerate(rows) if "F1" in row)
        shown = " ".join(row.strip("║ ") for row in rows[status + 1:] if "═" not in row).split()
        intact = len(shown) > 20 and text.split()[-len(shown):] == shown
        s.stop()
        return took, intact, screen
    finally:
        sbs.tmux("kill-server", check=False)


def main():
    options = {"build": "build", "count": "1000", "runs": "1"}
    for arg in sys.argv[1:]:
        name, _, value = arg.partition("=")
        if name not in options:
            print(__doc__)
            return 2
        options[name] = value
    build = os.path.abspath(options["build"])
    count, runs = int(options["count"]), int(options["runs"])
    print(f"{count} characters pasted, {runs} run(s)")
    ok = True
    for run in range(runs):
        took, intact, screen = one_run(build, count, run)
        print(f"run {run + 1}: in the type-ahead window after {took * 1000:.0f} ms, "
              f"end of the text {'intact' if intact else 'NOT intact'}")
        if not intact:
            print(screen)
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
