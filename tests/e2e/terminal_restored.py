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
"""
import os
import signal
import sys
import termios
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
    try:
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

        # Every finding of the run is reported, not only the first.
        problems = []

        def expect(condition, message):
            if not condition:
                problems.append(message)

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
            problems.append(str(failure))
        expect(termios.tcgetattr(line.slave) == port_before, "the port's settings not restored")
        expect(line.exclusive() == 0, "the port left exclusive")
        lock = e2e.lock_file(line.path)
        expect(lock is None or not os.path.exists(lock), f"lock file {lock} left behind")
        e2e.check(not problems, "\n  ".join(problems))
    except e2e.Failure as failure:
        raise e2e.Failure(f"{name}: {failure}") from None
    finally:
        dorv.close()
        line.close()


def test(build_dir):
    # The runs are independent (own tmux server, own pty, own directory): side by side.
    with ThreadPoolExecutor(max_workers=len(CASES)) as pool:
        futures = [pool.submit(run_case, build_dir, n, s) for n, s in CASES]
        failures = []
        for future in futures:
            try:
                future.result()
            except e2e.Failure as failure:
                failures.append(str(failure))
    e2e.check(not failures, "\n".join(failures))


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
