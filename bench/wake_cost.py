#!/usr/bin/env python3
"""What a wake-up of DORV777 costs in instructions and system calls, counted rather than
timed: DORV777 runs in a tmux pane as side_by_side.py runs it (the dorv preset's steps),
under callgrind or with strace attached, over an idle window and then a window of the
stream, of the same length; a character's cost is the difference over the characters.

Usage:
  bench/wake_cost.py TOOL SECONDS [exe=PATH] [rate=N] [out=PREFIX]

TOOL is `callgrind` (valgrind --tool=callgrind; the counts are zeroed and dumped with
callgrind_control around each window, PREFIX.PID.1 idle and PREFIX.PID.2 stream; give
exe= an unstripped link of DORV777 for function names) or `strace` (strace -c -f on
the process for each window, PREFIX.idle and PREFIX.stream; `strace-times` for each
call with its time instead). rate= is the stream's characters a second (default 6);
exe= defaults to build/dist/DORV777.EXE.
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

import side_by_side as sbs


def summary(path):
    with open(path) as f:
        for line in f:
            if line.startswith("summary:"):
                return int(line.split()[1])
    return 0


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("callgrind", "strace", "strace-times"):
        print(__doc__)
        return 2
    tool, seconds = sys.argv[1], float(sys.argv[2])
    options = {"exe": "build/dist/DORV777.EXE", "rate": "6", "out": "wake"}
    for arg in sys.argv[3:]:
        name, _, value = arg.partition("=")
        if name not in options:
            raise SystemExit(f"unknown option {arg!r}")
        options[name] = value
    exe, rate = os.path.abspath(options["exe"]), float(options["rate"])
    out = os.path.abspath(options["out"])
    command = exe
    if tool == "callgrind":
        command = f"valgrind --tool=callgrind --callgrind-out-file={out}.%p {exe}"
    workdir = tempfile.mkdtemp(prefix="dorv-wake-")
    conf = os.path.join(workdir, "tmux.conf")
    with open(conf, "w") as f:
        f.write("set -g status off\nset -g default-terminal tmux-256color\n")
    sbs.tmux("-f", conf, "start-server", ";", "new-session", "-d", "-s", "keeper", "sleep 1d")
    subject = sbs.Subject("dorv", command, sbs.PRESETS["dorv"][1], workdir, "", "tmux-256color")
    sent = {}
    try:
        subject.run_steps()
        time.sleep(3.0)  # let start-up settle
        pid = str(subject.pid)
        for window in ("idle", "stream"):
            tracer = None
            if tool == "callgrind":
                subprocess.run(["callgrind_control", "-z", pid], capture_output=True, check=True)
            else:
                flags = ["-tt", "-T"] if tool == "strace-times" else ["-c"]
                tracer = subprocess.Popen(["strace", *flags, "-f", "-p", pid, "-o",
                                           f"{out}.{window}"], stderr=subprocess.DEVNULL)
                time.sleep(1.0)  # attached
            if window == "stream":
                sent[window], _ = sbs.stream([subject], rate, seconds)
            else:
                time.sleep(seconds)
                sent[window] = 0
            if tool == "callgrind":
                subprocess.run(["callgrind_control", "-d", window, pid], capture_output=True,
                               check=True)
            else:
                tracer.send_signal(signal.SIGINT)
                tracer.wait()
            time.sleep(1.0)
    finally:
        subject.stop()
        sbs.tmux("kill-server", check=False)
    chars = sent["stream"]
    print(f"{chars} characters at {rate:g}/s in {seconds:g} s, an idle window as long")
    if tool == "callgrind":
        dumps = sorted(p for p in os.listdir(os.path.dirname(out))
                       if re.fullmatch(re.escape(os.path.basename(out)) + rf"\.{pid}\.[12]", p))
        if len(dumps) == 2:
            idle, stream = (summary(os.path.join(os.path.dirname(out), d)) for d in dumps)
            print(f"instructions: idle {idle}, stream {stream}, "
                  f"{(stream - idle) / chars:.0f} a character")
    return 0


if __name__ == "__main__":
    sys.exit(main())
