#!/usr/bin/env python3
"""Runs a command on a pty of its own between the terminal it was started in and the
command, passing every byte through unchanged both ways, and also passes on to the
command the bytes written into a FIFO: so a test can type into a program that runs in
a real terminal window it cannot type into. The command's pty gets the terminal's size.

usage: key_relay.py FIFO COMMAND [ARG...]; exits with the command's exit code.
"""
import fcntl
import os
import pty
import select
import sys
import termios
import tty


def main(argv):
    fifo, command = argv[1], argv[2:]
    size = fcntl.ioctl(sys.stdin.fileno(), termios.TIOCGWINSZ, b"\0" * 8)
    pid, master = pty.fork()
    if pid == 0:
        os.execvp(command[0], command)
    fcntl.ioctl(master, termios.TIOCSWINSZ, size)
    saved = termios.tcgetattr(sys.stdin.fileno())
    tty.setraw(sys.stdin.fileno())
    keys = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)  # RDWR: never at its end
    try:
        while True:
            ready, _, _ = select.select([master, sys.stdin.fileno(), keys], [], [])
            for fd in ready:
                try:
                    data = os.read(fd, 4096)
                except OSError:
                    data = b""
                if fd == master:
                    if not data:
                        return os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
                    os.write(sys.stdout.fileno(), data)
                elif data:
                    os.write(master, data)
    finally:
        termios.tcsetattr(sys.stdin.fileno(), termios.TCSADRAIN, saved)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
