#!/usr/bin/env python3
"""Side-by-side measurements of serial terminal programs in one run.

Each program runs in its own tmux session (80 x 25) on its own pty pair, whose master
end this script holds. Modes:

  idle    nothing arrives on the line; CPU share and wake-ups per second over the run.
  stream  78-character lines arrive at a given rate (default 120 characters per second);
          CPU share, wake-ups, and bytes written to the terminal per received byte
          (captured with tmux pipe-pane).

Programs are named on the command line as NAME=COMMAND, where COMMAND may use {tty}
for the pty path, e.g.
  bench/side_by_side.py idle 60 dorv="build/dist/DORV777.EXE" picocom="picocom -q {tty}"
Commands run with DORV_COM1={tty}. Optional keys to send after start: NAME.keys=...
(tmux send-keys arguments separated by spaces).

Figures are given as measured and as ratios to the first program, since the machines
are shared and noisy: compare within one run only.
"""
import os
import pty
import shlex
import subprocess
import sys
import tempfile
import threading
import time

CLK_TCK = os.sysconf("SC_CLK_TCK")


def proc_stats(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    cpu_ticks = int(fields[11]) + int(fields[12])  # utime + stime
    switches = 0
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                switches += int(line.split()[1])
    return cpu_ticks, switches


def tmux(*args):
    return subprocess.run(["tmux", *args], check=True, capture_output=True, text=True).stdout


class Subject:
    def __init__(self, name, command, keys, workdir):
        self.name = name
        self.master, slave = pty.openpty()
        self.tty = os.ttyname(slave)
        self.slave = slave
        self.session = f"bench-{name}-{os.getpid()}"
        self.capture = os.path.join(workdir, f"{name}.out")
        cmd = command.format(tty=self.tty)
        env = f"DORV_COM1={shlex.quote(self.tty)} DORV_SIM_QUIET=1"
        tmux("new-session", "-d", "-s", self.session, "-x", "80", "-y", "25", "-c", workdir,
             f"env {env} {cmd}")
        time.sleep(0.5)
        tmux("pipe-pane", "-o", "-t", self.session, f"cat >> {shlex.quote(self.capture)}")
        self.pid = int(tmux("list-panes", "-t", self.session, "-F", "#{pane_pid}").split()[0])
        for k in keys:
            tmux("send-keys", "-t", self.session, *shlex.split(k))
            time.sleep(0.5)
        self.drain = threading.Thread(target=self._drain, daemon=True)
        self.drain.start()

    def _drain(self):
        # What the program sends on the line is read and dropped, so it never blocks.
        while True:
            try:
                if not os.read(self.master, 4096):
                    return
            except OSError:
                return

    def stop(self):
        subprocess.run(["tmux", "kill-session", "-t", self.session], capture_output=True)


def stream(subjects, rate_cps, seconds, stop):
    line = (("CQ CQ DE K1ABC K1ABC PSE K " * 4)[:78] + "\r\n").encode()
    interval = 1.0 / rate_cps
    sent = 0
    start = time.monotonic()
    i = 0
    while not stop.is_set() and time.monotonic() - start < seconds:
        b = line[i % len(line):i % len(line) + 1]
        for s in subjects:
            os.write(s.master, b)
        sent += 1
        i += 1
        next_at = start + sent * interval
        delay = next_at - time.monotonic()
        if delay > 0:
            time.sleep(delay)
    return sent


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    mode, seconds = sys.argv[1], float(sys.argv[2])
    rate = 120.0
    programs, keys = [], {}
    for arg in sys.argv[3:]:
        name, _, value = arg.partition("=")
        if name == "rate":
            rate = float(value)
        elif name.endswith(".keys"):
            keys[name[:-5]] = value.split(";")
        else:
            programs.append((name, value))
    workdir = tempfile.mkdtemp(prefix="dorv-bench-")
    subjects = [Subject(n, c, keys.get(n, []), workdir) for n, c in programs]
    time.sleep(2.0)  # let start-up settle
    before = {s.name: proc_stats(s.pid) for s in subjects}
    sizes = {s.name: os.path.getsize(s.capture) if os.path.exists(s.capture) else 0
             for s in subjects}
    t0 = time.monotonic()
    sent = 0
    if mode == "stream":
        sent = stream(subjects, rate, seconds, threading.Event())
    else:
        time.sleep(seconds)
    elapsed = time.monotonic() - t0
    time.sleep(0.5)
    rows = []
    for s in subjects:
        cpu1, sw1 = proc_stats(s.pid)
        cpu0, sw0 = before[s.name]
        cpu_pct = 100.0 * (cpu1 - cpu0) / CLK_TCK / elapsed
        wakes = (sw1 - sw0) / elapsed
        out = (os.path.getsize(s.capture) if os.path.exists(s.capture) else 0) - sizes[s.name]
        rows.append((s.name, cpu_pct, wakes, out / sent if sent else float("nan")))
        s.stop()
    base = rows[0]
    print(f"mode {mode}, {elapsed:.0f} s" + (f", {sent} bytes at {rate:.0f}/s" if sent else ""))
    print(f"{'program':<12}{'cpu %':>9}{'wakes/s':>10}{'term B/rx B':>13}{'cpu ratio':>11}")
    for name, cpu, wakes, bpb in rows:
        ratio = cpu / base[1] if base[1] > 0 else float("nan")
        print(f"{name:<12}{cpu:>9.3f}{wakes:>10.1f}{bpb:>13.3f}{ratio:>11.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
