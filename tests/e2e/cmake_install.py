#!/usr/bin/env python3
"""cmake --install from a clean clone, then the installed dorv777 as a new user meets it.

The source tree's last commit is cloned, built without the tests and installed into a
temporary prefix (so the install needs nothing a working tree may have lying about).
The installed launchers and programs answer --version on standard output; dorv777
answers --help there too, and refuses with a line on standard error when standard input
or output is not a terminal. Started in a tmux pane with a fresh XDG_DATA_HOME, it makes
the station directory (USERDATA, links to the package files, a copy of EDITOR.BAT) and
starts DORV777 there, which finds no DORV777.CFG and warns. A set-up file saved there
(written by the test, as "Save Set Up" would) is still there and found at the next
start: no warning then.
"""
import os
import shlex
import subprocess
import sys

import e2e

SETUP_RECORD = bytes([0, 0]) + bytes([0] * 55) + b"1" + bytes([1, 0, 1, 1, 2])


def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    e2e.check(result.returncode == 0, f"{' '.join(command)} failed:\n{result.stderr}")


def test(build_dir, source_dir):
    installed_and_run(build_dir, source_dir, e2e.temp_dir("dorv-e2e-clone-"))


def installed_and_run(build_dir, source_dir, work):
    clone, prefix = os.path.join(work, "clone"), os.path.join(work, "prefix")
    run("git", "clone", "-q", "--no-local", source_dir, clone)
    run("cmake", "-S", clone, "-B", os.path.join(clone, "build"), "-G", "Ninja",
        "-DCMAKE_BUILD_TYPE=Release", "-DDORV_TESTS=OFF", "-DDORV_BENCH=OFF")
    # At the lowest priority: the cases that wait on a terminal beside it come first.
    run("nice", "-n", "19", "cmake", "--build", os.path.join(clone, "build"))
    run("cmake", "--install", os.path.join(clone, "build"), "--prefix", prefix)
    launcher = os.path.join(prefix, "bin", "dorv777")
    for path in ("bin/dorv777", "bin/configdo", "bin/comprobe", "bin/tono-sim",
                 "share/dorv777/DORV777.EXE", "share/dorv777/CONFIGDO.EXE",
                 "share/dorv777/INSTALL.EXE", "share/dorv777/COMPROBE.EXE",
                 "share/dorv777/DORV777.DOC",
                 "share/dorv777/AMTORQSO.DOC", "share/doc/dorv777/DORV777.DOC",
                 "share/man/man1/dorv777.1", "share/man/man1/tono-sim.1",
                 "bin/dorvlog2adif", "bin/dorvlog-follow", "share/man/man1/dorvlog2adif.1",
                 "share/man/man1/dorvlog-follow.1"):
        e2e.check(os.path.exists(os.path.join(prefix, path)), f"{path} not installed")

    for name in ("dorv777", "configdo", "comprobe", "tono-sim", "dorvlog2adif", "dorvlog-follow"):
        version = subprocess.run([os.path.join(prefix, "bin", name), "--version"],
                                 capture_output=True, text=True)
        e2e.check(version.returncode == 0 and version.stdout == f"{name} (DORV-777) 8.07\n",
                  f"{name} --version: {version.returncode} {version.stdout!r}")
    for name in ("DORV777", "CONFIGDO", "INSTALL", "COMPROBE"):
        program = os.path.join(prefix, "share", "dorv777", f"{name}.EXE")
        version = subprocess.run([program, "--version"], capture_output=True, text=True)
        e2e.check(version.returncode == 0 and version.stdout == f"{name} (DORV-777) 8.07\n",
                  f"{name}.EXE --version: {version.returncode} {version.stdout!r}")
    usage = subprocess.run([launcher, "--help"], capture_output=True, text=True)
    e2e.check(usage.returncode == 0 and usage.stdout.startswith("usage: dorv777")
              and "Shift" in usage.stdout, f"--help: {usage.returncode} {usage.stdout!r}")
    piped = subprocess.run([launcher], capture_output=True, text=True, stdin=subprocess.DEVNULL)
    e2e.check(piped.returncode == 1 and "is not a terminal" in piped.stderr
              and piped.stdout == "", f"not a terminal: {piped.returncode} {piped.stderr!r}")

    dorv = e2e.Dorv(build_dir, "install", "sim")
    xdg = os.path.join(dorv.workdir, "xdg")
    station = os.path.join(xdg, "dorv777")
    command = (f"XDG_DATA_HOME={shlex.quote(xdg)} DORV_MOUSE=off DORV_SIM_QUIET=1 "
               f"{shlex.quote(launcher)}")
    try:
        dorv.start(command)
        dorv.pass_sign_on()
        dorv.pass_setup_warning()
        dorv.wait_main_screen()
        dorv.wait_main_loop()
        code, _ = dorv.quit()
        e2e.check(code == 0, f"first start ended with {code}")
        e2e.check(os.path.isdir(os.path.join(station, "USERDATA")), "no USERDATA in the station")
        e2e.check(os.path.islink(os.path.join(station, "DORV777.EXE")),
                  "no link to DORV777.EXE in the station")
        editor = os.path.join(station, "EDITOR.BAT")
        e2e.check(os.path.isfile(editor) and not os.path.islink(editor),
                  "no EDITOR.BAT of the station's own")

        with open(os.path.join(station, "DORV777.CFG"), "wb") as f:
            f.write(SETUP_RECORD)
        dorv.start(command)
        dorv.pass_sign_on()
        dorv.wait_main_screen()
        e2e.check(e2e.WARNING_PROMPT not in dorv.pane.text(),
                  "the set-up warning at the second start: DORV777.CFG not found")
        dorv.wait_main_loop()
        code, _ = dorv.quit()
        e2e.check(code == 0, f"second start ended with {code}")
        e2e.check(os.path.exists(os.path.join(station, "DORV777.CFG")),
                  "DORV777.CFG gone after the second start")
    finally:
        dorv.close()


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    source = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else os.path.dirname(
        os.path.dirname(here))
    sys.exit(e2e.main(lambda build_dir: test(build_dir, source), sys.argv[:2]))
