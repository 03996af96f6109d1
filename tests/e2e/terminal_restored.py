#!/usr/bin/env python3
"""Every way DORV777 ends gives the user's terminal back as it was.

DORV777 runs from a shell in a tmux pane with its serial port on a pty and is ended, in
separate runs, by Alt-Q Y and by SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM,
SIGXCPU and SIGSEGV sent to it in its main loop. Each end must pass the exit handler,
whose last line is on the terminal ("<<< End of DORV-777 >>>", or BEL "*** ERROR:
DORV-777 Aborted " and the run-time's line naming the signal), and leave the shell's
terminal settings (stty -a) and the pane's modes (alternate screen, cursor, keypad,
mouse reporting) as they were before, and the serial port as it was found: its settings,
no exclusive flag, no lock file.

Three more runs: stopped by SIGTSTP, DORV777 gives the terminal back to the shell, and
`fg` takes it again with the whole screen redrawn; with the terminal stalled (its tmux
server stopped while a flood of full redraws is asked for) SIGTERM still ends DORV777
at once with the terminal's settings given back; with TERM=dumb it ends with one line
and code 1 before it takes the terminal.
"""
import os
import re
import signal
import sys
import termios
import time
from concurrent.futures import ThreadPoolExecutor

import e2e

END_LINE = "<<< End of DORV-777 >>>"
ABORT_LINE = "*** ERROR: DORV-777 Aborted "

CASES = [("alt-q", None), ("sigterm", signal.SIGTERM), ("sighup", signal.SIGHUP),
         ("sigint", signal.SIGINT), ("sigquit", signal.SIGQUIT), ("sigusr1", signal.SIGUSR1),
         ("sigalrm", signal.SIGALRM), ("sigxcpu", signal.SIGXCPU),
         ("sigsegv", signal.SIGSEGV)]


def run_case(build_dir, name, signo):
    line = e2e.LinePty()
    port_before = termios.tcgetattr(line.slave)
    dorv = e2e.Dorv(build_dir, f"restore-{name}", line.path)
    stream = os.path.join(dorv.workdir, "terminal.stream")
    with e2e.case(name, dorv, line):
        dorv.pane.pipe_to(stream)
        dorv.start_to_main_loop()
        if signo is None:
            code, lines = dorv.quit()
        else:
            pid = dorv.pid()
            e2e.check(pid is not None, "DORV777's process not found")
            os.kill(pid, signo)
            code, lines = dorv.wait_exit()
        dorv.pane.unpipe()
        with open(stream, "rb") as f:
            raw = f.read()

        findings = e2e.Findings()
        expect = findings.expect
        if signo is None:
            expect(code == 0, f"exit code {code}, expected 0")
            expect(e2e.last_nonblank(lines, 1) == [END_LINE],
                   f"last line {e2e.last_nonblank(lines, 1)}, expected {END_LINE!r}")
            expect(END_LINE.encode() in raw, "end line missing from the terminal stream")
        else:
            expect(code == 128 + signo, f"exit code {code}, expected {128 + signo}")
            last = e2e.last_nonblank(lines, 2)
            expect(len(last) == 2 and last[0] == ABORT_LINE.rstrip(),
                   f"last lines {last}, expected {ABORT_LINE!r} then the run-time's line")
            expect(len(last) == 2 and last[1] == f"Terminated by signal {signo.name}",
                   f"run-time line {last[1:]} does not name {signo.name}")
            expect(b"\x07" + ABORT_LINE.encode() in raw,
                   "BEL and the abort line missing from the terminal stream: "
                   f"{raw[-120:]!r}")
        try:
            dorv.check_terminal_restored()
        except e2e.Failure as failure:
            findings.add(str(failure))
        port_given_back(line, port_before, expect)
        findings.check()


def process_state(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except OSError:
        return None
    return stat[stat.rindex(")") + 2:].split()[0]


def port_given_back(line, port_before, expect):
    expect(termios.tcgetattr(line.slave) == port_before, "the port's settings not restored")
    expect(line.exclusive() == 0, "the port left exclusive")
    lock = e2e.lock_file(line.path)
    expect(lock is None or not os.path.exists(lock), f"lock file {lock} left behind")


def stop_and_fg(build_dir):
    """Run as a user runs it, a job of its own, so that the shell sees it stop."""
    line = e2e.LinePty()
    dorv = e2e.Dorv(build_dir, "restore-stop", line.path)
    pane = dorv.pane
    with e2e.case("stop", dorv, line):
        dorv.modes_before = pane.modes()
        assignments = " ".join(f"{k}={e2e.shlex.quote(v)}" for k, v in dorv.env.items())
        pane.run(f"cd {e2e.shlex.quote(dorv.station)}; stty -a > {dorv.before_stty}; "
                 f"{assignments} {e2e.shlex.quote(dorv.exe)}")
        dorv.pass_sign_on()
        dorv.pass_setup_warning()
        dorv.wait_main_screen()
        dorv.wait_main_loop()
        pid = dorv.pid()
        e2e.check(pid is not None, "DORV777's process not found")
        os.kill(pid, signal.SIGTSTP)
        e2e.wait_until(lambda: process_state(pid) == "T", "DORV777 stopped")
        e2e.wait_until(lambda: "Stopped" in pane.text(), "the shell's job line",
                       detail=pane.dump)
        e2e.check("alternate_on=0" in pane.modes(), "the screen not left while stopped")
        stopped = os.path.join(dorv.workdir, "stty.stopped")
        pane.run(f"stty -a > {stopped}")
        e2e.wait_until(lambda: os.path.exists(stopped) and os.path.getsize(stopped),
                       "terminal settings while stopped")
        with open(dorv.before_stty) as f, open(stopped) as g:
            e2e.check(f.read() == g.read(), "terminal settings not given back while stopped")
        pane.run(f"clear; fg; echo EXIT=$?; stty -a > {dorv.after_stty}")
        dorv.wait_main_screen()
        e2e.check("alternate_on=1" in pane.modes(), "the screen not taken again after fg")
        code, lines = dorv.quit()
        e2e.check(code == 0, f"exit code {code} after fg, expected 0")
        e2e.check(e2e.last_nonblank(lines, 1) == [END_LINE], "no end line after fg")
        dorv.check_terminal_restored()


class StoppedProcess:
    """A process stopped with SIGSTOP, let go on by close() (once, and only if stopped)."""

    def __init__(self):
        self.pid = None

    def stop(self, pid):
        self.pid = pid
        os.kill(pid, signal.SIGSTOP)

    def close(self):
        if self.pid is not None:
            os.kill(self.pid, signal.SIGCONT)
            self.pid = None


def stalled(build_dir):
    line = e2e.LinePty()
    port_before = termios.tcgetattr(line.slave)
    dorv = e2e.Dorv(build_dir, "restore-stalled", line.path)
    server = StoppedProcess()
    with e2e.case("stalled", server, dorv, line):
        dorv.start_to_main_loop()
        pid = dorv.pid()
        e2e.check(pid is not None, "DORV777's process not found")
        server.stop(int(dorv.pane.tmux("display", "-p", "#{pid}").strip()))
        # Each SIGWINCH asks for the whole screen again: far more than the pty holds.
        flood_end = time.monotonic() + 2.0
        while time.monotonic() < flood_end:
            os.kill(pid, signal.SIGWINCH)
            time.sleep(0.005)
        os.kill(pid, signal.SIGTERM)
        e2e.wait_until(lambda: process_state(pid) in (None, "Z"),
                       "DORV777 ended by SIGTERM with its terminal stalled", timeout=10)
        server.close()
        # What the stalled terminal did not take of the leave-screen bytes is lost, so the
        # shell's line may follow the screen's last text on the same row.
        found = e2e.wait_until(lambda: re.search(r"EXIT=(\d+)", dorv.pane.text()),
                               "program end", detail=dorv.pane.dump)
        code = int(found.group(1))
        e2e.wait_until(lambda: os.path.exists(dorv.after_stty)
                       and os.path.getsize(dorv.after_stty), "terminal settings after the end")
        findings = e2e.Findings()
        expect = findings.expect
        expect(code == 128 + signal.SIGTERM, f"exit code {code}, expected 143")
        with open(dorv.before_stty) as f, open(dorv.after_stty) as g:
            expect(f.read() == g.read(), "terminal settings differ after the end")
        port_given_back(line, port_before, expect)
        findings.check()


def dumb_terminal(build_dir):
    dorv = e2e.Dorv(build_dir, "restore-dumb", "none", env={"TERM": "dumb"})
    with e2e.case("dumb", dorv):
        dorv.start()
        code, lines = dorv.wait_exit()
        e2e.check(code == 1, f"TERM=dumb: exit code {code}, expected 1")
        # Compared without spaces: the pane wraps the line and drops the space at the wrap.
        said = "".join(lines).replace(" ", "")
        e2e.check("(TERM=dumb)cannotplacethecursor" in said,
                  f"TERM=dumb: no line saying so in {said[-200:]!r}")
        dorv.check_terminal_restored()


def test(build_dir):
    # The runs are independent (own tmux server, own pty, own directory): side by side.
    runs = [lambda n=n, s=s: run_case(build_dir, n, s) for n, s in CASES]
    runs += [lambda: stop_and_fg(build_dir), lambda: stalled(build_dir),
             lambda: dumb_terminal(build_dir)]
    with ThreadPoolExecutor(max_workers=len(runs)) as pool:
        futures = [pool.submit(run) for run in runs]
        failures = []
        for future in futures:
            try:
                future.result()
            except e2e.Failure as failure:
                failures.append(str(failure))
    e2e.check(not failures, "\n".join(failures))


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
