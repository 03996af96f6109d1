#!/usr/bin/env python3
"""The serial port is shared the way Linux serial programs share it, and no end leaves it
locked.

DORV777 runs on a pty named through a link (as /dev/serial/by-id/... names a port):
- a second DORV777 on the same link is refused before it takes the screen, naming the
  first and its process id, and ends with code 255; the first keeps its exclusive flag
  and its lock file;
- after the first is killed by SIGSEGV, a new start on the same device is not refused;
- with that one running, the device goes away (the pty closed, the link removed) and a
  new pty appears behind the link: a pty that closed is gone, so the program says so on
  its message line, keeps running and leaves the new pty alone (it may be another
  user's terminal).
"""
import os
import signal
import sys
import tempfile
import termios
import time

import e2e

def lock_owner(path):
    lock = e2e.lock_file(path)
    try:
        with open(lock) as f:
            return int(f.read().strip())
    except (OSError, ValueError, TypeError):
        return None


def test(build_dir):
    line = e2e.LinePty()
    link_dir = e2e.temp_dir("dorv-e2e-by-id-")
    link = os.path.join(link_dir, "usb-TONO_Theta-777-if00")
    os.symlink(line.path, link)
    first = e2e.Dorv(build_dir, "port-first", link)
    second = e2e.Dorv(build_dir, "port-second", link)
    third = None
    try:
        first.start_to_main_loop()
        first_pid = first.pid()
        e2e.check(line.exclusive() == 1, "the running program's port is not exclusive")
        e2e.check(e2e.lock_file(link) is None or lock_owner(link) == first_pid,
                  f"lock file {e2e.lock_file(link)} does not hold {first_pid}")

        second.start()
        code, lines = second.wait_exit()
        # The pane wraps the long line, and a space at the wrap is lost: compared without.
        text = "".join(lines).replace(" ", "")
        e2e.check(code == 255, f"the second instance ended with {code}, expected 255")
        holder = (f"locked by DORV777.EXE (process {first_pid})" if e2e.lock_file(link)
                  else "locked by another program")
        e2e.check(f"DORV777: DORV_COM1={link}: {holder}".replace(" ", "") in text,
                  f"the refusal does not name the port and its holder:\n{text}")
        second.check_terminal_restored()
        e2e.check(line.exclusive() == 1, "the refused instance cleared the flag")
        e2e.check(e2e.lock_file(link) is None or lock_owner(link) == first_pid,
                  "the refused instance changed the lock file")
        e2e.check(first.main_screen_shown(), "the first instance did not keep running")

        os.kill(first_pid, signal.SIGSEGV)
        first.wait_exit()
        e2e.check(line.exclusive() == 0, "the crash left the port exclusive")
        third = e2e.Dorv(build_dir, "port-third", link)
        third.start_to_main_loop()
        third_pid = third.pid()

        # Unplugged: the device and its link go away.
        line.close()
        os.unlink(link)
        third.wait_text("COM1 not reopened, a closed pty is gone")
        # A new pty behind the same name is not the one that went away.
        line = e2e.LinePty()
        os.symlink(line.path, link)
        time.sleep(2.5)  # looked for once a second, were it looked for
        e2e.check(third.pid() == third_pid, "the program ended when its port went away")
        e2e.check(line.exclusive() == 0, "the new pty behind the link was opened")
        e2e.check(e2e.lock_file(link) is None or lock_owner(link) is None,
                  "a lock file was taken for the new pty")
        third.wait_gone("COM1 not reopened")
        e2e.check(third.main_screen_shown(), "the main screen is gone after the pty closed")
        code, _ = third.quit()
        e2e.check(code == 0, f"exit code {code} after the pty closed, expected 0")
        third.check_terminal_restored()
    finally:
        for dorv in (first, second, third):
            if dorv is not None:
                dorv.close()
        line.close()
        if os.path.lexists(link):
            os.unlink(link)
        os.rmdir(link_dir)


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
