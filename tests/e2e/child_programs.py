#!/usr/bin/env python3
"""Leaving DORV777 for the user's shell (Alt-D) and editor (Alt-E) in a real terminal.

- Alt-D: the banner line shows, the user's shell runs on the terminal in its normal
  mode and answers a command; `exit` brings back the same screen; text the unit sent
  while the shell ran shows after the return; a terminal resized while the shell ran
  gets the same screen drawn again.
- A COMSPEC that names no program: "ERROR: File Not Found", then the same screen.
- Alt-E with the EDITOR.BAT that the run command puts in the station directory and no
  VISUAL or EDITOR set: nano or vi, whichever is installed, opens on the terminal.
The terminal is given back as it was at the end.
"""
import os
import shutil
import subprocess
import sys

import e2e

BANNER = "*** Type EXIT to continue DORV-777 ***"
EDITOR_BAT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                          "station", "EDITOR.BAT")


def screen_but_clock(dorv):
    """The screen without the clock's columns, which go on changing."""
    lines = dorv.pane.lines()
    status = e2e.STATUS_ROW - 1
    lines[status] = lines[status][:70] + "########" + lines[status][78:]
    return lines


def pane_size(dorv):
    """The rows and columns of the pane's terminal as its programs see them (tmux hands a
    new size to the terminal a moment after the window took it)."""
    tty = dorv.pane.tmux("display", "-p", "-t", "e2e", "#{pane_tty}").strip()
    out = subprocess.run(["stty", "-F", tty, "size"], capture_output=True, text=True).stdout
    return tuple(int(n) for n in out.split()) if out.strip() else None


def wait_same_screen(dorv, before, what):
    e2e.wait_until(lambda: screen_but_clock(dorv) == before, what,
                   detail=lambda: dorv.pane.dump() + "\n---- before ----\n" + "\n".join(before))


def in_dorv(build_dir, name, body, env=None, prepare=None):
    """DORV777 to its main loop, body(dorv, line), then a clean quit with the terminal
    given back as it was."""
    line = e2e.LinePty()
    dorv = e2e.Dorv(build_dir, name, line.path, env=env)
    try:
        if prepare is not None:
            prepare(dorv)
        dorv.start_to_main_loop()
        body(dorv, line)
        code, _ = dorv.quit()
        e2e.check(code == 0, f"exit code {code}")
        dorv.check_terminal_restored()
    finally:
        dorv.close()
        line.close()


def shell_round_trip(dorv, line):
    line.write(b"BEFORE THE SHELL\r\n")
    dorv.wait_text("BEFORE THE SHELL")
    dorv.pane.type("TYPED AHEAD")
    dorv.wait_text("TYPED AHEAD")
    before = screen_but_clock(dorv)

    # Once without traffic: the screen comes back exactly.
    dorv.pane.keys("M-d")
    dorv.wait_text(BANNER)
    dorv.pane.run("echo SHELL-$((6*7))")
    dorv.wait_text("SHELL-42")
    dorv.pane.run("exit")
    wait_same_screen(dorv, before, "the same screen after exit")

    # Again, with the unit sending while the shell runs.
    dorv.pane.keys("M-d")
    dorv.wait_text(BANNER)
    line.write(b"WHILE IN THE SHELL\r\n")
    dorv.pane.run("echo AGAIN-$((1+1))")
    dorv.wait_text("AGAIN-2")
    dorv.pane.run("exit")
    def received_meanwhile():
        window = [row[1:79].rstrip() for row in dorv.receive_window()]
        return window[-3:] == ["BEFORE THE SHELL", "WHILE IN THE SHELL", ""]
    e2e.wait_until(received_meanwhile, "the text sent meanwhile, line end and all",
                   detail=dorv.pane.dump)
    after = screen_but_clock(dorv)
    e2e.check(after[e2e.STATUS_ROW - 1:] == before[e2e.STATUS_ROW - 1:],
              "status row and type-ahead window changed:\n" + dorv.pane.dump())
    before = after

    # The terminal resized while the shell runs: DORV-777 draws its screen again in it.
    dorv.pane.keys("M-d")
    dorv.wait_text(BANNER)
    dorv.pane.tmux("resize-window", "-t", "e2e", "-x", "100", "-y", "30")
    dorv.pane.run("echo WIDER-$((2+2))")
    dorv.wait_text("WIDER-4")
    dorv.pane.run("exit")
    wait_same_screen(dorv, before, "the same screen in the wider terminal")
    dorv.pane.tmux("resize-window", "-t", "e2e", "-x", str(e2e.COLUMNS), "-y", str(e2e.ROWS))
    e2e.wait_until(lambda: pane_size(dorv) == (e2e.ROWS, e2e.COLUMNS), "the pane at 80 x 25")
    wait_same_screen(dorv, before, "the same screen back at 80 x 25")


def missing_shell(dorv, line):
    before = screen_but_clock(dorv)
    dorv.pane.keys("M-d")
    dorv.wait_text("ERROR: File Not Found")
    e2e.check(dorv.pane.at(27, 13, 23) == "  ERROR: File Not Found",
              "message not at column 27 of row 13:\n" + dorv.pane.dump())
    wait_same_screen(dorv, before, "the same screen after the report")


def prepared_editor(dorv, line):
    before = screen_but_clock(dorv)
    dorv.pane.keys("M-e")
    dorv.wait_gone(e2e.TITLE)
    if shutil.which("nano"):
        dorv.wait_text("GNU nano")
        dorv.pane.keys("C-x")
    else:
        e2e.wait_until(lambda: sum(l.startswith("~") for l in dorv.pane.lines()) > 5,
                       "vi's empty buffer", detail=dorv.pane.dump)
        dorv.pane.keys("Escape")
        dorv.pane.type(":q!")
        dorv.pane.keys("Enter")
    wait_same_screen(dorv, before, "the same screen after the editor")


def copy_editor_bat(dorv):
    shutil.copy(EDITOR_BAT, os.path.join(dorv.station, "EDITOR.BAT"))


def test(build_dir):
    in_dorv(build_dir, "shell", shell_round_trip, env={"SHELL": "/bin/sh"})
    in_dorv(build_dir, "noshell", missing_shell, env={"COMSPEC": "/no/such/shell"})
    in_dorv(build_dir, "editor", prepared_editor, prepare=copy_editor_bat)


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
