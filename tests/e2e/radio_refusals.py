#!/usr/bin/env python3
"""tono-sim on a radio refuses what it cannot use: a PTT port that cannot be opened, a
WAV file with a wrong header, a rigctld that takes the connection and never answers
(each a clear error at start and exit code 2, never a hang). A rigctld that goes away
while the unit runs is shown on the pty as the unit's error when the PTT next keys."""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import e2e


def refusal(build_dir, args, reason):
    start = time.monotonic()
    run = subprocess.run([f"{build_dir}/dist/tono-sim", *args], capture_output=True, text=True,
                         timeout=30)
    took = time.monotonic() - start
    e2e.check(run.returncode == 2, f"{args}: exit code {run.returncode}, not 2")
    e2e.check(reason in run.stderr, f"{args}: {run.stderr!r} does not say {reason!r}")
    e2e.check(not run.stdout, f"{args}: a pty was offered: {run.stdout!r}")
    e2e.check(took < 10, f"{args}: took {took:.1f} s")


def test(build_dir):
    workdir = tempfile.mkdtemp(prefix="dorv-e2e-radio-refusals-")
    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen(4)
    try:
        out = os.path.join(workdir, "out.wav")
        bad = os.path.join(workdir, "bad.wav")
        with open(bad, "w") as f:
            f.write("this is not a WAV file, only text\n")
        refusal(build_dir, ["--audio-out", out, "--ptt", "rts:/dev/no-such-port"],
                "PTT port /dev/no-such-port: No such file or directory")
        refusal(build_dir, ["--audio-out", out, "--ptt", "dtr:/dev/null"], "not a serial port")
        refusal(build_dir, ["--audio-in", bad], "not a WAV file (no RIFF/WAVE header)")
        refusal(build_dir, ["--audio-out", out, "--ptt",
                            f"rig:127.0.0.1:{silent.getsockname()[1]}"],
                "rigctld does not answer")
        refusal(build_dir, ["--audio-out", out, "--ptt", "serial"], "use none, rts:DEVICE")
        refusal(build_dir, ["--audio", "default", "--audio-in", bad], "do not go together")

        # rigctld goes away under a running unit: the next over reports it on the pty.
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        rig = subprocess.Popen(["rigctld", "-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t",
                                str(port)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        e2e.wait_until(lambda: subprocess.run(
            ["rigctl", "-m", "2", "-r", f"127.0.0.1:{port}", "t"], capture_output=True,
            text=True).stdout.strip() == "0", "rigctld answering")
        sim = subprocess.Popen([f"{build_dir}/dist/tono-sim", "--audio-out", out, "--ptt",
                                f"rig:127.0.0.1:{port}"], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
        try:
            pty_path = sim.stdout.readline().strip()
            e2e.check(pty_path.startswith("/dev/"), f"tono-sim printed {pty_path!r}")
            rig.terminate()
            rig.wait()
            fd = os.open(pty_path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
            got = b""
            try:
                os.write(fd, b"RYRY\t")

                def reported():
                    nonlocal got
                    try:
                        got += os.read(fd, 4096)
                    except BlockingIOError:
                        pass
                    return b"*** rigctld" in got
                e2e.wait_until(reported, "the PTT failure on the pty",
                               detail=lambda: repr(got))
            finally:
                os.close(fd)
            e2e.check(sim.poll() is None, "tono-sim ended on the PTT failure")
        finally:
            sim.terminate()
            sim.wait(timeout=10)
    finally:
        silent.close()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
