#!/usr/bin/env python3
"""The launchers of an installed tree that the user cannot write, as a system-wide
install leaves it: CONFIGDO, started by its launcher, finds a DORV777.EXE it can write
(the launcher puts a copy in place of the station's link, saying so on standard error),
saves a new background into the copy and leaves the installed file as it was; the
dorv777 launcher then starts the copy, whose main screen has the new background. A
second start of configdo makes no copy again. Also: each launcher's --help fits 80
columns and speaks of the mouse only for dorv777.

The tree is the build's install launchers and programs copied into a prefix of the
test's own. Run as root, the launchers run as the user nobody (setpriv), for whom the
root-owned tree is not writable; run as another user, the tree is made read-only.
"""
import os
import pwd
import shlex
import shutil
import stat
import subprocess
import sys

import e2e

COPY_NOTICE = "is now a copy of"
PACKAGE = ("DORV777.EXE", "CONFIGDO.EXE", "DORV777.DOC", "AMTORQSO.DOC")


def check_help(build_dir):
    for name in ("dorv777", "configdo", "comprobe"):
        result = subprocess.run([os.path.join(build_dir, "launchers", name), "--help"],
                                capture_output=True, text=True)
        e2e.check(result.returncode == 0, f"{name} --help: exit code {result.returncode}")
        long_lines = [line for line in result.stdout.splitlines() if len(line) >= 80]
        e2e.check(not long_lines, f"{name} --help has lines of 80 columns or more: "
                  f"{long_lines!r}")
        e2e.check(("mouse" in result.stdout.lower()) == (name == "dorv777"),
                  f"{name} --help and the mouse:\n{result.stdout}")
        e2e.check(("log" in result.stdout) == (name == "dorv777"),
                  f"{name} --help and the log:\n{result.stdout}")


def make_installed_tree(build_dir, prefix):
    """bin/ with the install launchers, share/dorv777 with the package."""
    os.makedirs(os.path.join(prefix, "bin"))
    package = os.path.join(prefix, "share", "dorv777")
    os.makedirs(package)
    for name in ("dorv777", "configdo"):
        launcher = os.path.join(prefix, "bin", name)
        shutil.copy(os.path.join(build_dir, "launchers", "install", name), launcher)
        os.chmod(launcher, 0o755)  # as cmake --install makes it
    for name in PACKAGE:
        shutil.copy2(os.path.join(build_dir, "dist", name), os.path.join(package, name))
    return package


def lock_down(package):
    """Nobody but root may change the package: read-only for a user who owns it."""
    for name in PACKAGE:
        path = os.path.join(package, name)
        os.chmod(path, os.stat(path).st_mode & ~(stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH))
    os.chmod(package, 0o555)


def test(build_dir):
    check_help(build_dir)
    dorv = e2e.Dorv(build_dir, "station-copy", "sim")
    package = None
    passed = False
    try:
        os.chmod(dorv.workdir, 0o755)  # the tree and the station are under it
        prefix = os.path.join(dorv.workdir, "prefix")
        package = make_installed_tree(build_dir, prefix)
        home = os.path.join(dorv.workdir, "home")
        os.makedirs(home)
        run_as = ""
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chown(home, nobody.pw_uid, nobody.pw_gid)
            run_as = (f"setpriv --reuid={nobody.pw_uid} --regid={nobody.pw_gid} "
                      "--clear-groups ")
        else:
            lock_down(package)
        station = os.path.join(home, "dorv777")
        dorv.station = home  # where the pane's command starts
        err = os.path.join(dorv.workdir, "launcher.err")

        def command(launcher):
            return (f"{run_as}env DORV_STATION={shlex.quote(station)} DORV_MOUSE=off "
                    f"DORV_SIM_QUIET=1 {shlex.quote(os.path.join(prefix, 'bin', launcher))} "
                    f"2>{shlex.quote(err)}")

        def launcher_said():
            with open(err) as f:
                return f.read()

        installed = os.path.join(package, "DORV777.EXE")
        with open(installed, "rb") as f:
            original = f.read()

        with e2e.case("configdo on an installed tree"):
            dorv.start(command("configdo"))
            _, blue = e2e.configdo_save_blue_background(dorv)
            said = launcher_said()
            e2e.check(COPY_NOTICE in said and installed in said,
                      f"the launcher said {said!r}")
            copy = os.path.join(station, "DORV777.EXE")
            e2e.check(os.path.isfile(copy) and not os.path.islink(copy),
                      "the station's DORV777.EXE is not a file of its own")
            with open(copy, "rb") as f:
                e2e.check_only_background_saved(original, f.read())
            with open(installed, "rb") as f:
                e2e.check(f.read() == original, "the installed DORV777.EXE changed")

        with e2e.case("dorv777 starts the station's copy"):
            dorv.clear_pane()
            dorv.start(command("dorv777"))
            dorv.pass_sign_on()
            dorv.pass_setup_warning()
            dorv.wait_main_screen()
            background = dorv.pane.cells()[2][40][2]
            e2e.check(background == blue,
                      f"the receive window's background is {background!r}, expected "
                      f"{blue!r}\n" + dorv.pane.dump())
            dorv.wait_main_loop()
            code, _ = dorv.quit()
            e2e.check(code == 0, f"exit code {code}")

        with e2e.case("configdo once the station has its copy"):
            dorv.clear_pane()
            dorv.start(command("configdo"))
            dorv.wait_text(e2e.CONFIGDO_TITLE)
            dorv.pane.keys("Escape")
            code, _ = dorv.wait_exit()
            e2e.check(code == 0, f"exit code {code}")
            e2e.check(launcher_said() == "", f"the launcher said {launcher_said()!r}")
        passed = True
    finally:
        if package is not None and os.path.isdir(package):
            os.chmod(package, 0o755)  # so that the tree can be removed
        dorv.close()
        if passed:  # what a failed run leaves is kept to look at
            shutil.rmtree(dorv.workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
