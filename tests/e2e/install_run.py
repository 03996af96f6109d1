#!/usr/bin/env python3
"""The package installed the way a user does it: INSTALL.EXE started in build/dist (the
distribution disk, drive C:) with a fresh directory as drive D:, answered H, D and a
directory name in a real terminal. Every file of the distribution lands where it
belongs with its bytes, date and execute permission, the screen's text stays behind
when INSTALL ends, DORV777 then starts from the installed directory (its stand-in on
COM1), logs a contact into the installed USERDATA and ends normally, and CONFIGDO there finds the installed DORV777.EXE. COMPROBE
names the stand-in's port.
"""
import os
import shlex
import sys

import e2e

PACKAGE = [("DORV777.EXE", "", True), ("CONFIGDO.EXE", "", True),
           ("DORV777.DOC", "DOCUMENT", False), ("AMTORQSO.DOC", "DOCUMENT", False)]
COPY_LINES = {"DORV777.EXE": "Copying program file (DORV777.EXE).....",
              "CONFIGDO.EXE": "Copying configuration utility (CONFIGDO.EXE).....",
              "DORV777.DOC": "Copying manual file (DORV777.DOC).....",
              "AMTORQSO.DOC": "Copying typical AMTOR QSO documentation (AMTORQSO.DOC)....."}


def read(path):
    with open(path, "rb") as f:
        return f.read()


def run_install(build_dir, dist, drive_d):
    dorv = e2e.Dorv(build_dir, "install", "sim", env={"DORV_SIM_QUIET": "1"})
    pane = dorv.pane
    try:
        pane.run(f"cd {shlex.quote(dist)}; DORV_DRIVE_D={shlex.quote(drive_d)} ./INSTALL.EXE; "
                 f"echo EXIT=$?; stty -a > {dorv.after_stty}")
        dorv.wait_text("*** PRESS ANY KEY BUT ENTER TO CONTINUE ***")
        pane.type(" ")
        for prompt, answer in [("Enter (F or H):", "h"),
                               ("letter designator of your hard drive?", "d"),
                               ("Enter the desired directory name:", "station")]:
            dorv.wait_text(prompt)
            pane.type(answer)
            pane.keys("Enter")
        code, left = dorv.wait_exit()
        e2e.check(code == 0, f"INSTALL ended with {code}\n" + pane.dump())
        left = [line.rstrip() for line in left]
        e2e.check("Installation complete....." in left, "no completion line\n" + pane.dump())
        return left
    finally:
        pane.close()


def test(build_dir):
    dist = os.path.join(build_dir, "dist")
    drive_d = e2e.temp_dir("dorv-e2e-drive-d-")
    left = run_install(build_dir, dist, drive_d)

    target = os.path.join(drive_d, "STATION")
    e2e.check(os.path.isdir(os.path.join(target, "USERDATA")), "no USERDATA directory")
    for name, sub, program in PACKAGE:
        source = os.path.join(dist, name)
        copied = os.path.join(target, sub, name)
        line = left.index(COPY_LINES[name])
        e2e.check(left[line + 1] == "", f"{name}: {left[line + 1]!r} after its copy line")
        e2e.check(os.path.isfile(copied), f"{copied} not installed")
        e2e.check(read(copied) == read(source), f"{copied} differs from {source}")
        e2e.check(int(os.stat(copied).st_mtime) // 2 == int(os.stat(source).st_mtime) // 2,
                  f"{copied} has another date and time")
        e2e.check(os.access(copied, os.X_OK) == program,
                  f"{copied}: execute permission {'missing' if program else 'given'}")

    # DORV777 runs from where it was installed.
    dorv = e2e.Dorv(build_dir, "installed", "sim", env={"DORV_SIM_QUIET": "1"})
    dorv.station = target
    dorv.exe = os.path.join(target, "DORV777.EXE")
    try:
        dorv.start_to_main_loop()
        # A contact logged there lands in the installed USERDATA: it found its DataDir.
        dorv.pane.keys("M-c")
        dorv.wait_text("Enter His Call:")
        dorv.pane.type("k1abc")
        dorv.pane.keys("Enter")
        e2e.wait_until(lambda: dorv.pane.at(35, e2e.STATUS_ROW, 8) == "F1\u2192K1ABC",
                       "his call on the status row", detail=dorv.pane.dump)
        dorv.pane.keys("M-l")
        e2e.wait_until(lambda: dorv.pane.at(23, e2e.STATUS_ROW, 3) == "Log", "the open entry",
                       detail=dorv.pane.dump)
        dorv.pane.keys("M-l")
        log = os.path.join(target, "USERDATA", "DORV.LOG")
        e2e.wait_until(lambda: os.path.isfile(log) and b"Call: K1ABC" in read(log),
                       "the contact in the installed USERDATA/DORV.LOG",
                       detail=dorv.pane.dump)
        code, left = dorv.quit()
        e2e.check(code == 0, f"the installed DORV777 ended with {code}\n" + dorv.pane.dump())
        e2e.check(any("<<< End of DORV-777 >>>" in line for line in left),
                  "no end line\n" + dorv.pane.dump())
        dorv.check_terminal_restored()
    finally:
        dorv.pane.close()

    # CONFIGDO finds the installed DORV777.EXE beside it and reads its settings.
    config = e2e.Dorv(build_dir, "installed-configdo", "none")
    config.station = target
    try:
        config.start(command=shlex.quote(os.path.join(target, "CONFIGDO.EXE")))
        config.wait_text("DORV-777  CONFIGURATION")
        e2e.wait_until(lambda: config.pane.at(46, 5, 5) == "Black", "the installed settings",
                       detail=config.pane.dump)
        config.pane.keys("Escape")
        code, left = config.wait_exit()
        e2e.check(code == 0, f"the installed CONFIGDO ended with {code}\n" + config.pane.dump())
        e2e.check(any("<<< End of DORV Configuration >>>" in line for line in left),
                  "no end line\n" + config.pane.dump())
    finally:
        config.pane.close()

    # COMPROBE leaves its lines on the terminal.
    probe = e2e.Dorv(build_dir, "comprobe", "sim")
    try:
        probe.pane.run(f"{shlex.quote(os.path.join(dist, 'COMPROBE.EXE'))}; echo EXIT=$?; "
                       f"stty -a > {probe.after_stty}")
        code, left = probe.wait_exit()
        left = [line.rstrip() for line in left]
        e2e.check(code == 0, f"COMPROBE ended with {code}")
        e2e.check("Found COM1, testing...uses IRQ 4" in left and "COM1 = built-in TONO stand-in" in left,
                  "COMPROBE's lines missing\n" + probe.pane.dump())
    finally:
        probe.pane.close()


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
