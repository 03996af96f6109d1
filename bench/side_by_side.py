#!/usr/bin/env python3
"""Side-by-side measurements of serial terminal programs in one run.

Each program runs in its own 80 x 25 tmux pane (a private tmux server, no status line)
on its own pty pair, whose master end this script holds; all run at the same time, so
the machine's load is the same for all of them. Modes:

  idle    nothing arrives on the line; CPU share and wake-ups per second over the run.
  stream  78-character lines arrive at a given rate (default 120 characters per second,
          1200 bit/s); CPU share, wake-ups, bytes written to the terminal per received
          byte (tmux pipe-pane), and how long a received character takes to reach the
          terminal (each line ends in a '#' probe: the time from writing it to the
          first '#' the program writes to the terminal after that).

  rows    every row of ROWS below at the same time, each a stream run of its own with
          dorv, picocom and minicom (or the PROGRAMs given); their tables one after
          the other, so the rows of one round compare within one run.

Usage:
  bench/side_by_side.py MODE SECONDS [build=DIR] [rate=N] [type=N] [term=NAME] [dump=DIR]
                        PROGRAM...
  bench/side_by_side.py rows SECONDS [build=DIR] [only=ROW,ROW...] [dump=DIR] [PROGRAM...]

rate= is the stream's characters per second; type= types that many keys a second into
each pane during a stream (an operator typing into it); term= is the panes' TERM
(tmux-256color; tmux for 8 colours); dump= keeps what each program wrote to its
terminal in DIR/NAME.out. picocom and minicom: bench/install-yardsticks.

A PROGRAM is one of the presets (dorv, idle_spin, picocom, minicom), or NAME=COMMAND,
where COMMAND may use {tty} for the pty path and {build} for the build directory, e.g.
  bench/side_by_side.py idle 60 build=build idle_spin picocom
  bench/side_by_side.py stream 60 build=build dorv picocom minicom
Commands run with DORV_COM1={tty}, DORV_SIM_QUIET=1 and DORV_MOUSE=off, each in a fresh
directory. Steps after start, before measuring: NAME.keys="STEP;STEP;..." where a step
is wait:TEXT (until the pane shows TEXT), gone:TEXT (until it no longer does),
sleep:SECONDS, or tmux send-keys arguments. The dorv preset goes through the sign-on
and set-up warning screens and waits for the end of the unit's initialisation.

CPU, wake-ups (voluntary context switches: the program slept and was woken) and
preemptions (involuntary ones: the scheduler put it aside while it ran, which depends
on what else the machine runs) are summed over the program's threads. Figures are
given as measured and as ratios to the first program: the machines are shared and
noisy, so compare within one run only.
"""
import datetime
import os
import pty
import re
import shlex
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import tty

import terminal_bytes

SOCKET = f"dorv-bench-{os.getpid()}"
STEP_DEADLINE_S = 90.0

PRESETS = {
    "dorv": ("{build}/dist/DORV777.EXE",
             ["wait:then press any key", "Enter", "wait:Press Esc to exit", "Enter",
              "wait:Station Call Not Set", "gone:Station Call Not Set"]),
    "idle_spin": ("{build}/bench/idle_spin", []),
    "picocom": ("picocom -q -b 1200 {tty}", []),
    "minicom": ("minicom -D {tty} -b 1200 -o -c off", []),
}


# The stream rows a round measures: characters a second and the panes' TERM.
ROWS = {
    "120": {"rate": "120"},           # 1200 bit/s, 256 colours
    "30": {"rate": "30"},             # 300 baud ASCII
    "6": {"rate": "6"},               # 45.45 baud Baudot
    "screen": {"term": "screen"},     # 8 colours, no back-colour erase
    "linux": {"term": "linux"},       # 8 colours, back-colour erase
    "tmux": {"term": "tmux"},         # 8 colours, tmux's own description
}
ROW_PROGRAMS = ["dorv", "picocom", "minicom"]


def tmux(*args, check=True):
    result = subprocess.run(["tmux", "-L", SOCKET, *args], capture_output=True, text=True)
    if check and result.returncode != 0:
        raise RuntimeError(f"tmux {' '.join(args)}: {result.stderr.strip()}")
    return result.stdout


def proc_stats(pid):
    """CPU seconds (scheduler nanoseconds, finer than clock ticks), wake-ups (the
    voluntary context switches: a thread slept and was woken) and preemptions (the
    involuntary ones: a running thread was put aside for another) of all the process's
    threads."""
    cpu_ns = 0
    wakes = preempted = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                cpu_ns += int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches"):
                        wakes += int(line.split()[1])
                    elif line.startswith("nonvoluntary_ctxt_switches"):
                        preempted += int(line.split()[1])
        except OSError:
            pass  # a thread that ended meanwhile
    return cpu_ns / 1e9, wakes, preempted


def proc_name(pid):
    with open(f"/proc/{pid}/comm") as f:
        return f.read().strip()


class Subject:
    def __init__(self, name, command, steps, workdir, build, term):
        self.name = name
        self.steps = steps
        self.master, self.slave = pty.openpty()
        tty.setraw(self.slave)
        self.tty = os.ttyname(self.slave)
        self.session = name
        self.dir = os.path.join(workdir, name)
        os.makedirs(os.path.join(self.dir, "USERDATA"))
        cmd = command.format(tty=self.tty, build=build)
        env = {"DORV_COM1": self.tty, "DORV_SIM_QUIET": "1", "DORV_MOUSE": "off",
               "HOME": self.dir, "TERM": term, "LANG": "C.UTF-8",
               "LC_ALL": "C.UTF-8", "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        assignments = " ".join(f"{k}={shlex.quote(v)}" for k, v in env.items())
        # exec all the way down, so the pane's process is the program itself.
        tmux("new-session", "-d", "-s", self.session, "-x", "80", "-y", "25", "-c",
             self.dir, f"exec env -i {assignments} {cmd}")
        self.pid = int(tmux("display", "-p", "-t", self.session, "#{pane_pid}").split()[0])
        self.fifo = os.path.join(self.dir, "terminal.fifo")
        os.mkfifo(self.fifo)
        self.output = []  # (time, bytes) the program wrote to its terminal
        self.output_lock = threading.Lock()
        threading.Thread(target=self._collect, daemon=True).start()
        tmux("pipe-pane", "-o", "-t", self.session, f"cat > {shlex.quote(self.fifo)}")
        threading.Thread(target=self._drain, daemon=True).start()

    def _collect(self):
        with open(self.fifo, "rb", buffering=0) as f:
            while True:
                data = f.read(65536)
                if not data:
                    return
                stamp = time.monotonic()
                with self.output_lock:
                    self.output.append((stamp, data))

    def _drain(self):
        # What the program sends on the line is read and dropped, so it never blocks.
        while True:
            try:
                if not os.read(self.master, 4096):
                    return
            except OSError:
                return

    def screen(self):
        return tmux("capture-pane", "-p", "-t", self.session, check=False)

    def run_steps(self):
        for step in self.steps:
            kind, _, arg = step.partition(":")
            if kind in ("wait", "gone"):
                end = time.monotonic() + STEP_DEADLINE_S
                while (arg in self.screen()) != (kind == "wait"):
                    if time.monotonic() > end:
                        raise RuntimeError(f"{self.name}: step {step!r} timed out\n"
                                           + self.screen())
                    time.sleep(0.1)
            elif kind == "sleep":
                time.sleep(float(arg))
            else:
                tmux("send-keys", "-t", self.session, *shlex.split(step))
                time.sleep(0.3)

    def output_bytes(self, since=0.0):
        with self.output_lock:
            return sum(len(d) for t, d in self.output if t >= since)

    def output_since(self, since):
        with self.output_lock:
            return b"".join(d for t, d in self.output if t >= since)

    def probe_latencies(self, probes, since):
        """For each probe time, the time to the first '#' written at or after it."""
        with self.output_lock:
            marks = [t for t, d in self.output if t >= since for _ in range(d.count(b"#"))]
        latencies, j = [], 0
        for sent in probes:
            while j < len(marks) and marks[j] < sent:
                j += 1
            if j == len(marks):
                break
            latencies.append(marks[j] - sent)
            j += 1
        return latencies

    def stop(self):
        tmux("kill-session", "-t", self.session, check=False)


def type_keys(subjects, keys_per_s, stop):
    """Types letters into every pane at the rate, as an operator typing into the stream."""
    i = 0
    while not stop.wait(1.0 / keys_per_s):
        key = "ETAOINSHRDLU"[i % 12]
        i += 1
        for s in subjects:
            tmux("send-keys", "-t", s.session, "-l", key, check=False)


def stream(subjects, rate_cps, seconds, keys_per_s=0.0):
    """Sends the same bytes to every subject at the rate (typing keys_per_s keys into
    each meanwhile); returns the count sent and the times the '#' probes were written."""
    line = (("CQ CQ DE K1ABC K1ABC PSE K " * 4)[:77] + "#\r\n").encode()
    interval = 1.0 / rate_cps
    sent, probes = 0, []
    stop = threading.Event()
    if keys_per_s > 0:
        threading.Thread(target=type_keys, args=(subjects, keys_per_s, stop), daemon=True).start()
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        b = line[sent % len(line):sent % len(line) + 1]
        if b == b"#":
            probes.append(time.monotonic())
        for s in subjects:
            os.write(s.master, b)
        sent += 1
        delay = start + sent * interval - time.monotonic()
        if delay > 0:
            time.sleep(delay)
    stop.set()
    return sent, probes


def parse(argv):
    mode, seconds = argv[1], float(argv[2])
    options = {"rate": 120.0, "type": 0.0, "build": "build", "term": "tmux-256color"}
    programs, steps = [], {}
    for arg in argv[3:]:
        name, eq, value = arg.partition("=")
        if name in ("rate", "type"):
            options[name] = float(value)
        elif name == "term":
            options[name] = value
        elif name == "dump":
            options[name] = os.path.abspath(value)
        elif name == "build":
            options[name] = os.path.abspath(value)
        elif name.endswith(".keys"):
            steps[name[:-5]] = [s for s in value.split(";") if s]
        elif eq:
            programs.append((name, value))
        elif name in PRESETS:
            programs.append((name, PRESETS[name][0]))
            steps.setdefault(name, PRESETS[name][1])
        else:
            raise SystemExit(f"unknown program {arg!r}; presets: {', '.join(PRESETS)}")
    return mode, seconds, options, programs, steps


def run_rows(argv):
    """Runs the rows at the same time, each as a stream run of this script, and prints
    their tables in the order of ROWS."""
    seconds, names, passed = argv[2], list(ROWS), []
    for arg in argv[3:]:
        if arg.startswith("only="):
            names = [n for n in arg[5:].split(",") if n]
            unknown = [n for n in names if n not in ROWS]
            if unknown:
                raise SystemExit(f"unknown rows {unknown}; rows: {', '.join(ROWS)}")
        else:
            passed.append(arg)
    options = ("build", "type", "dump")
    if all(a.partition("=")[0] in options for a in passed):
        passed += ROW_PROGRAMS
    runs = {}
    for name in names:
        settings = [f"{k}={v}" for k, v in ROWS[name].items()]
        # Each row's dumps in a folder of its own.
        row_args = [f"{a}/{name}" if a.startswith("dump=") else a for a in passed]
        runs[name] = subprocess.Popen([sys.executable, os.path.abspath(__file__), "stream",
                                       seconds, *settings, *row_args],
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    status = 0
    for name in names:
        out, _ = runs[name].communicate()
        status = status or runs[name].returncode
        settings = ", ".join(f"{k}={v}" for k, v in ROWS[name].items())
        print(f"== row {name} ({settings})\n{out}")
    return status


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "rows":
        return run_rows(sys.argv)
    if len(sys.argv) < 4 or sys.argv[1] not in ("idle", "stream"):
        print(__doc__)
        return 2
    mode, seconds, options, programs, steps = parse(sys.argv)
    workdir = tempfile.mkdtemp(prefix="dorv-bench-")
    conf = os.path.join(workdir, "tmux.conf")
    with open(conf, "w") as f:
        f.write("set -g status off\nset -g default-terminal tmux-256color\n")
    tmux("-f", conf, "start-server", ";", "new-session", "-d", "-s", "keeper", "sleep 1d")
    subjects = []
    try:
        for name, command in programs:
            subjects.append(Subject(name, command, steps.get(name, []), workdir,
                                    options["build"], options["term"]))
        threads = [threading.Thread(target=s.run_steps) for s in subjects]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        time.sleep(2.0)  # let start-up settle
        names = {s.name: proc_name(s.pid) for s in subjects}
        before = {s.name: proc_stats(s.pid) for s in subjects}
        t0 = time.monotonic()
        sent, probes = 0, []
        if mode == "stream":
            sent, probes = stream(subjects, options["rate"], seconds, options["type"])
        else:
            time.sleep(seconds)
        elapsed = time.monotonic() - t0
        time.sleep(0.5)  # the last bytes reach the terminals
        rows = []
        for s in subjects:
            cpu1, wakes1, preempted1 = proc_stats(s.pid)
            cpu0, wakes0, preempted0 = before[s.name]
            cpu_pct = 100.0 * (cpu1 - cpu0) / elapsed
            wakes = (wakes1 - wakes0) / elapsed
            preempted = (preempted1 - preempted0) / elapsed
            bpb = s.output_bytes(t0) / sent if sent else float("nan")
            lat = s.probe_latencies(probes, t0) if probes else []
            parts = terminal_bytes.account(s.output_since(t0)) if sent else {}
            rows.append((s.name, names[s.name], cpu_pct, wakes, preempted, bpb, lat, parts))
            if "dump" in options:
                os.makedirs(options["dump"], exist_ok=True)
                with open(os.path.join(options["dump"], s.name + ".out"), "wb") as f:
                    f.write(s.output_since(t0))
    finally:
        for s in subjects:
            s.stop()
        tmux("kill-server", check=False)

    base_cpu, base_wakes = rows[0][2], rows[0][3]
    stamp = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
    head = f"{stamp}, mode {mode}, {elapsed:.0f} s"
    if sent:
        head += f", {sent} bytes at {options['rate']:.0f}/s, {len(probes)} probes"
    print(head)
    print(f"{'program':<11}{'process':<13}{'cpu %':>8}{'wakes/s':>9}{'preempt/s':>10}"
          f"{'term B/rx B':>12}{'lat med ms':>11}{'lat p95 ms':>11}{'cpu ratio':>10}"
          f"{'wake ratio':>11}")
    for name, process, cpu, wakes, preempted, bpb, lat, _ in rows:
        cpu_ratio = cpu / base_cpu if base_cpu > 0 else float("nan")
        wake_ratio = wakes / base_wakes if base_wakes > 0 else float("nan")
        med = statistics.median(lat) * 1000 if lat else float("nan")
        p95 = sorted(lat)[int(len(lat) * 0.95)] * 1000 if lat else float("nan")
        print(f"{name:<11}{process[:12]:<13}{cpu:>8.4f}{wakes:>9.1f}{preempted:>10.1f}{bpb:>12.3f}"
              f"{med:>11.1f}{p95:>11.1f}{cpu_ratio:>10.2f}{wake_ratio:>11.2f}")
    if sent:
        print("terminal bytes per received byte, by part (bench/terminal_bytes.py):")
        print(f"{'program':<11}" + "".join(f"{p:>9}" for p in terminal_bytes.PARTS))
        for name, *_, parts in rows:
            print(f"{name:<11}" + "".join(f"{parts[p] / sent:>9.3f}" for p in terminal_bytes.PARTS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
