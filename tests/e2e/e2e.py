"""Pieces shared by the end-to-end tests.

- Pane: a private tmux server (its own socket, no user configuration) with one 80 x 25
  pane that runs a plain interactive shell, so a test types commands as a user would and
  reads the screen as the user sees it (capture-pane), with colours when asked.
- LinePty: a pty pair whose slave is the program's serial port; the test holds the
  master, records every byte that arrives there with its arrival time, and writes what
  the unit would send.
- Dorv: DORV777 run from the pane's shell in a fresh station directory, with the steps
  from start to the main loop and out again.

Every wait polls for screen or line contents with a generous deadline; nothing depends
on how fast the machine is.
"""
import contextlib
import fcntl
import os
import pty
import re
import select
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import tty

DEADLINE_S = 20.0
ROWS, COLUMNS = 25, 80


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


@contextlib.contextmanager
def case(name, *opened):
    """The body of one case: a failure in it is told with the case's name, and what the
    case opened (a Dorv, a LinePty, anything with close()) is closed, in that order,
    however the body ends."""
    try:
        yield
    except Failure as failure:
        raise Failure(f"{name}: {failure}") from None
    finally:
        for thing in opened:
            thing.close()


class Findings:
    """Every finding of a run, reported together at its end, not only the first."""

    def __init__(self):
        self.problems = []

    def add(self, message):
        self.problems.append(message)

    def expect(self, condition, message):
        if not condition:
            self.add(message)

    def check(self, separator="\n  "):
        check(not self.problems, separator.join(self.problems))


def wait_until(predicate, what, timeout=DEADLINE_S, interval=0.05, detail=None):
    """Polls predicate until it gives a true value, which is returned."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            text = f"no {what} within {timeout:.0f} s"
            if detail is not None:
                text += "\n" + detail()
            raise Failure(text)
        time.sleep(interval)


# The temporary directories the running case made (temp_dir), for main to clean up.
_made_dirs = []


def temp_dir(prefix):
    """A fresh temporary directory, removed when the case passes and kept when it
    fails."""
    path = tempfile.mkdtemp(prefix=prefix)
    _made_dirs.append(path)
    return path


def main(test, argv):
    """Runs test(build_dir) and reports; exit code 0 on success, 1 on failure. The
    temporary directories the case made (station directories, drives, clones) are
    removed when it passes and kept, with their places told, when it fails."""
    if len(argv) < 2:
        print(f"usage: {argv[0]} BUILD_DIR", file=sys.stderr)
        return 2
    build_dir = os.path.abspath(argv[1])
    try:
        test(build_dir)
    except Failure as failure:
        print(f"FAIL: {failure}")
        keep_made_dirs()
        return 1
    except Exception:  # a fault of the test itself is a failure too
        traceback.print_exc()
        keep_made_dirs()
        return 1
    for path in _made_dirs:
        shutil.rmtree(path, ignore_errors=True)
    _made_dirs.clear()
    print("PASS")
    return 0


def keep_made_dirs():
    for path in _made_dirs:
        print(f"kept for a look: {path}")
    _made_dirs.clear()


# ---------------------------------------------------------------------------- tmux

TMUX_CONF = """\
set -g status off
set -g default-terminal tmux-256color
set -g history-limit 2000
"""

# Terminal modes tmux keeps for the pane: equal before and after a program means the
# program gave the terminal back as it found it.
PANE_MODES = ("alternate_on", "cursor_flag", "insert_flag", "keypad_cursor_flag",
              "keypad_flag", "mouse_any_flag", "mouse_button_flag", "mouse_sgr_flag",
              "mouse_standard_flag", "mouse_utf8_flag", "origin_flag", "wrap_flag")


class Pane:
    def __init__(self, workdir, name, env=None):
        self.workdir = workdir
        self.socket = f"dorv-e2e-{name}-{os.getpid()}"
        conf = os.path.join(workdir, "tmux.conf")
        with open(conf, "w") as f:
            f.write(TMUX_CONF)
        shell_env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": workdir,
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "TERM": "tmux-256color",
            "PS1": "$ ",
            "HISTFILE": "/dev/null",
        }
        shell_env.update(env or {})
        assignments = " ".join(f"{k}={shlex.quote(v)}" for k, v in shell_env.items())
        self._tmux_env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.tmux("-f", conf, "new-session", "-d", "-s", "e2e", "-x", str(COLUMNS), "-y",
                  str(ROWS), "-c", workdir, f"env -i {assignments} bash --norc --noprofile -i")
        self.shell_pid = int(self.tmux("display", "-p", "-t", "e2e", "#{pane_pid}").strip())
        wait_until(lambda: self.text().rstrip().endswith("$"), "shell prompt",
                   detail=self.dump)

    def tmux(self, *args):
        result = subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True,
                                text=True, env=getattr(self, "_tmux_env", None))
        if result.returncode != 0:
            raise Failure(f"tmux {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "e2e", *keys)

    def type(self, text):
        self.tmux("send-keys", "-t", "e2e", "-l", text)

    def run(self, command):
        self.type(command)
        self.keys("Enter")

    def lines(self, history=False):
        """The screen as 25 lines of 80 characters (trailing blanks kept)."""
        args = ["capture-pane", "-p", "-N", "-t", "e2e"]
        if history:
            args += ["-S", "-", "-E", "-"]
        out = self.tmux(*args).split("\n")
        if out and out[-1] == "":
            out.pop()
        if history:
            return [line.rstrip() for line in out]
        out = [line.ljust(COLUMNS)[:COLUMNS] for line in out]
        return (out + [" " * COLUMNS] * ROWS)[:ROWS]

    def text(self):
        return "\n".join(line.rstrip() for line in self.lines())

    def dump(self):
        return "---- screen ----\n" + "\n".join(
            f"{i + 1:2d}|{line}|" for i, line in enumerate(self.lines()))

    def at(self, column, row, length):
        """The text at a 1-based column and row, as the programs count."""
        return self.lines()[row - 1][column - 1:column - 1 + length]

    def cells(self):
        """25 rows of (character, foreground, background) with the colours as SGR
        colour numbers (None for the terminal's default), as shown: a cell written in
        reverse video gives its colours swapped."""
        raw = self.tmux("capture-pane", "-p", "-e", "-N", "-t", "e2e").split("\n")
        rows, state = [], (None, None, False)
        for line in raw[:ROWS]:  # the colours carry on from one line to the next
            row, state = parse_sgr_line(line, state)
            rows.append(row)
        return rows

    def modes(self):
        fmt = " ".join(f"{m}=#{{{m}}}" for m in PANE_MODES)
        return self.tmux("display", "-p", "-t", "e2e", fmt).strip()

    def title(self):
        return self.tmux("display", "-p", "-t", "e2e", "#{pane_title}").strip()

    def pipe_to(self, path):
        """Appends everything the pane's programs write to the terminal to path."""
        self.tmux("pipe-pane", "-o", "-t", "e2e", f"cat >> {shlex.quote(path)}")

    def unpipe(self):
        self.tmux("pipe-pane", "-t", "e2e")


SGR_RE = re.compile(r"\x1b\[([0-9;:]*)m")


def parse_sgr_line(line, state):
    cells = []
    fg, bg, reverse = state
    pos = 0
    while pos < len(line):
        m = SGR_RE.match(line, pos)
        if m:
            params = [int(p) if p else 0 for p in re.split("[;:]", m.group(1))] or [0]
            i = 0
            while i < len(params):
                p = params[i]
                if p == 0:
                    fg = bg = None
                    reverse = False
                elif p == 7:
                    reverse = True
                elif p == 27:
                    reverse = False
                elif 30 <= p <= 37 or 90 <= p <= 97:
                    fg = p - 30 if p < 90 else p - 90 + 8
                elif 40 <= p <= 47 or 100 <= p <= 107:
                    bg = p - 40 if p < 100 else p - 100 + 8
                elif p == 39:
                    fg = None
                elif p == 49:
                    bg = None
                elif p in (38, 48) and i + 1 < len(params):
                    if params[i + 1] == 5 and i + 2 < len(params):
                        value = params[i + 2]
                        i += 2
                    else:  # direct colour: keep it as one opaque value
                        value = tuple(params[i + 2:i + 5])
                        i += 4
                    if p == 38:
                        fg = value
                    else:
                        bg = value
                i += 1
            pos = m.end()
            continue
        if line[pos] == "\x1b":  # another escape tmux may put in; not a cell
            end = line.find("m", pos)
            pos = end + 1 if end >= 0 else len(line)
            continue
        cells.append((line[pos], bg, fg) if reverse else (line[pos], fg, bg))
        pos += 1
    while len(cells) < COLUMNS:
        cells.append((" ", bg, fg) if reverse else (" ", fg, bg))
    return cells[:COLUMNS], (fg, bg, reverse)


# ---------------------------------------------------------------------------- line

TIOCGEXCL = 0x80045440


def lock_file(device_path):
    """The UUCP lock file of a device (after its links), where the system keeps them;
    None on a system without a writable lock directory."""
    for directory in ("/run/lock", "/var/lock"):
        if os.path.isdir(directory) and os.access(directory, os.W_OK):
            name = os.path.realpath(device_path)[len("/dev/"):].replace("/", "_")
            return os.path.join(directory, "LCK.." + name)
    return None


class LinePty:
    """The far end of the program's serial port."""

    def __init__(self):
        self.master, self.slave = pty.openpty()
        # Raw before the program opens it, so nothing written here is echoed back. The
        # slave stays open in the test too, so the master never hangs up in between.
        tty.setraw(self.slave)
        self.path = os.ttyname(self.slave)
        self._received = []  # (arrival time, byte)
        self._lock = threading.Lock()
        self._stop = threading.Event()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        while not self._stop.is_set():
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if not ready:
                continue
            try:
                data = os.read(self.master, 4096)
            except OSError:
                time.sleep(0.05)
                continue
            stamp = time.monotonic()
            with self._lock:
                self._received.extend((stamp, b) for b in data)

    def received(self):
        with self._lock:
            return list(self._received)

    def received_bytes(self):
        return bytes(b for _, b in self.received())

    def count(self):
        with self._lock:
            return len(self._received)

    def write(self, data):
        os.write(self.master, data)

    def write_paced(self, data, chars_per_s=120.0):
        """As the unit sends at 1200 bit/s: one character at a time."""
        for i in range(len(data)):
            os.write(self.master, data[i:i + 1])
            time.sleep(1.0 / chars_per_s)

    def exclusive(self):
        """The device's exclusive flag (TIOCEXCL), as the kernel holds it."""
        return struct.unpack("i", fcntl.ioctl(self.slave, TIOCGEXCL, b"\0" * 4))[0]

    def close(self):
        self._stop.set()
        self._reader.join(timeout=1)
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass


# ---------------------------------------------------------------------------- DORV777

EXIT_LINE_RE = re.compile(r"^EXIT=(\d+)$")
TITLE = " DORV-777 "
SIGN_ON_PROMPT = "Turn on \u0398-777 then press any key"
WARNING_PROMPT = "Press Esc to exit, any other key to continue"
NO_CALL_WARNING = "WARNING - Station Call Not Set"
INIT_MESSAGE = "WAIT FOR INITIALIZATION"
STATUS_ROW = 16


class TonoSim:
    """tono-sim, the unit stand-in, on a pty of its own (its path in .path)."""

    def __init__(self, build_dir, seed, first_call_s, args=(), stdin=subprocess.DEVNULL):
        # Its standard input is its power switch's terminal: none unless the test gives one.
        self.process = subprocess.Popen(
            [f"{build_dir}/dist/tono-sim", "--seed", seed, *args], stdin=stdin,
            stdout=subprocess.PIPE, text=True,
            env=dict(os.environ, DORV_SIM_FIRST_CALL_S=first_call_s))
        self.path = self.process.stdout.readline().strip()
        if not self.path.startswith("/dev/"):
            self.close()
            raise Failure(f"tono-sim printed {self.path!r}, not a pty path")

    def close(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()


class Dorv:
    """DORV777 started from the pane's shell, in a fresh station directory without
    DORV777.CFG."""

    def __init__(self, build_dir, name, com1, env=None):
        self.exe = os.path.join(build_dir, "dist", "DORV777.EXE")
        self.workdir = temp_dir(f"dorv-e2e-{name}-")
        self.station = os.path.join(self.workdir, "station")
        os.makedirs(os.path.join(self.station, "USERDATA"))
        self.env = {"DORV_COM1": com1, "DORV_MOUSE": "off"}
        self.env.update(env or {})
        self.pane = Pane(self.workdir, name)
        self.before_stty = os.path.join(self.workdir, "stty.before")
        self.after_stty = os.path.join(self.workdir, "stty.after")
        self.modes_before = None

    def start(self, command=None):
        """Types the command line that runs the program and, after it, prints its exit
        code and the terminal settings."""
        if command is None:
            check(os.access(self.exe, os.X_OK), f"{self.exe} is not built")
        self.modes_before = self.pane.modes()
        assignments = " ".join(f"{k}={shlex.quote(v)}" for k, v in self.env.items())
        program = command or f"{assignments} {shlex.quote(self.exe)}"
        self.pane.run(f"cd {shlex.quote(self.station)}; stty -a > {self.before_stty}; "
                      f"{program}; echo EXIT=$?; stty -a > {self.after_stty}")

    def wait_text(self, text, timeout=DEADLINE_S):
        wait_until(lambda: text in self.pane.text(), repr(text), timeout,
                   detail=self.pane.dump)

    def wait_gone(self, text, timeout=DEADLINE_S):
        wait_until(lambda: text not in self.pane.text(), f"end of {text!r}", timeout,
                   detail=self.pane.dump)

    def press_past(self, prompt, key="Enter", timeout=DEADLINE_S):
        """Answers a prompt once it shows. The program discards keys that came before
        it waits for one, and the prompt can reach the terminal just before that, so a
        key a loaded machine took too early is pressed again while the prompt stays."""
        self.wait_text(prompt, timeout)
        end = time.monotonic() + timeout
        while True:
            self.pane.keys(key)
            try:
                wait_until(lambda: prompt not in self.pane.text(), f"end of {prompt!r}", 5.0)
                return
            except Failure:
                if time.monotonic() > end:
                    raise Failure(f"{prompt!r} stayed after {key}\n" + self.pane.dump())

    def pass_sign_on(self):
        self.press_past(SIGN_ON_PROMPT)

    def pass_setup_warning(self):
        self.press_past(WARNING_PROMPT)

    def main_screen_shown(self):
        lines = self.pane.lines()
        return lines[0][35:45] == TITLE and "Hold" in lines[STATUS_ROW - 1]

    def wait_main_screen(self):
        wait_until(self.main_screen_shown, "main screen", detail=self.pane.dump)

    def wait_main_loop(self):
        """The initialisation ends with the 3-second station call warning; keys typed
        before it is gone are only beeped at."""
        self.wait_text(NO_CALL_WARNING, timeout=40)
        self.wait_gone(NO_CALL_WARNING)

    def start_to_main_loop(self):
        self.start()
        self.pass_sign_on()
        self.pass_setup_warning()
        self.wait_main_screen()
        self.wait_main_loop()

    def status_row(self):
        return self.pane.lines()[STATUS_ROW - 1]

    def receive_window(self):
        return self.pane.lines()[1:STATUS_ROW - 1]

    def pid(self):
        """The program's process: the shell's child running DORV777.EXE."""
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    stat = f.read()
            except OSError:
                continue
            comm = stat[stat.index("(") + 1:stat.rindex(")")]
            ppid = int(stat[stat.rindex(")") + 2:].split()[1])
            if ppid == self.pane.shell_pid and comm.startswith("DORV777"):
                return int(entry)
        return None

    def quit(self):
        self.pane.keys("M-q")
        self.wait_text("Exit Program  (Y/N)?")
        self.pane.keys("y")
        return self.wait_exit()

    def wait_exit(self, timeout=DEADLINE_S):
        """Waits for the shell's EXIT= line; returns (exit code, the lines the program
        left above it)."""
        def ended():
            lines = self.pane.lines(history=True)
            for i in range(len(lines) - 1, -1, -1):
                m = EXIT_LINE_RE.match(lines[i])
                if m:
                    return int(m.group(1)), lines[:i]
            return None

        result = wait_until(ended, "program end", timeout, detail=self.pane.dump)
        wait_until(lambda: os.path.exists(self.after_stty) and os.path.getsize(self.after_stty),
                   "terminal settings after the end")
        wait_until(lambda: self.pane.text().rstrip().endswith("$"), "shell prompt again",
                   detail=self.pane.dump)
        return result

    def clear_pane(self):
        """Clears the pane and its history and the last run's terminal settings, so the
        next run's EXIT= line is the only one."""
        if os.path.exists(self.after_stty):
            os.remove(self.after_stty)
        self.pane.run("clear")
        wait_until(lambda: self.pane.text().strip() == "$", "a cleared pane",
                   detail=self.pane.dump)
        self.pane.tmux("clear-history", "-t", "e2e")

    def check_terminal_restored(self):
        with open(self.before_stty) as f:
            before = f.read()
        with open(self.after_stty) as f:
            after = f.read()
        check(before == after,
              f"terminal settings changed:\n--- before\n{before}--- after\n{after}")
        modes = self.pane.modes()
        check(modes == self.modes_before,
              f"terminal modes changed:\n  before {self.modes_before}\n  after  {modes}")

    def close(self):
        pid = self.pid()
        if pid is not None:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        self.pane.close()
        # A program that outlived a failed case (its shell gone, its server stopped) would
        # go on opening its port's path, which a later case's pty may get: every process
        # still working in this case's directory ends with it.
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                cwd = os.readlink(f"/proc/{entry}/cwd")
            except OSError:
                continue
            if cwd == self.workdir or cwd.startswith(self.workdir + os.sep):
                try:
                    os.kill(int(entry), signal.SIGKILL)
                except OSError:
                    pass


def last_nonblank(lines, count):
    kept = [line for line in lines if line.strip()]
    return kept[-count:]


# ---------------------------------------------------------------------------- CONFIGDO

CONFIGDO_TITLE = "DORV-777  CONFIGURATION"
CONFIGDO_END_LINE = "<<< End of DORV Configuration >>>"


def configdo_save_blue_background(dorv):
    """In CONFIGDO's screen: the overall background stepped from Black to Blue with
    Space, saved with S, and CONFIGDO ended with Esc and its end line. Returns the
    backgrounds the "Overall Background" label (column 24, row 5) showed before and
    after."""
    pane = dorv.pane
    dorv.wait_text(CONFIGDO_TITLE)
    wait_until(lambda: pane.at(46, 5, 13) == "Black        ", "the shipped background",
               detail=pane.dump)
    black = pane.cells()[4][23][2]
    pane.keys("Space")
    wait_until(lambda: pane.at(46, 5, 13) == "Blue         ", "Blue after Space",
               detail=pane.dump)
    blue = pane.cells()[4][23][2]
    check(blue != black, f"the label's background stayed {black!r}")
    pane.keys("s")
    # Esc is read once the three seconds of the save feedback are over.
    pane.keys("Escape")
    code, lines = dorv.wait_exit()
    check(code == 0, f"CONFIGDO's exit code {code}: {last_nonblank(lines, 3)!r}")
    check(CONFIGDO_END_LINE in last_nonblank(lines, 3),
          f"last lines {last_nonblank(lines, 3)!r}")
    return black, blue


def check_only_background_saved(original, changed):
    """changed is the program file original with only its overall background set to
    Blue (1)."""
    check(len(changed) == len(original), "the program file changed its size")
    differing = [i for i in range(len(original)) if original[i] != changed[i]]
    settings_at = original.rfind(b"ConfigurArray") + 13
    check(differing == [settings_at] and changed[settings_at] == 1,
          f"bytes changed at {differing[:10]}, expected only {settings_at}")
