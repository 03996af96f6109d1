#!/usr/bin/env python3
"""DORV777 on tono-sim as a sound-card modem, with audio files for the radio and
minimodem, an FSK modem nobody here wrote, at the far end; PTT through Hamlib's rigctld
(its dummy rig) on a loopback port.

minimodem records a CQ in RTTY (45.45 Bd, mark 1275 Hz, space 1445 Hz: the unit's
"T1"), put behind 20 s of silence so that DORV777 is in its main loop when it comes.
tono-sim --audio-in a.wav --audio-out b.wav --ptt rig:... is the unit: the CQ shows
in the receive window and the caller's call is captured onto the status row. F2, a
typed reply, F1 and F2 go out on the air: rigctld keys while they do and unkeys after,
and minimodem decodes them from b.wav.
"""
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import wave

import e2e

ARROW = "\u2192"
OWN_CALL = "W1AW"
HIS_CALL = "DL1ABC"
CQ = f"CQ CQ CQ DE {HIS_CALL} {HIS_CALL} {HIS_CALL} PSE K"
REPLY = f"{HIS_CALL} DE {OWN_CALL} TNX FER CALL"
TONES = ["-M", "1275", "-S", "1445"]
LEAD_S = 20
BAUDOT = 2


def pstr(text, room):
    return bytes([len(text)]) + text.encode().ljust(room, b"\0")


def setup_record():
    # Own call, tone pair "1", auto call, US on space (as minimodem), word mode, BAUDOT.
    return (b"\0\0" + pstr(OWN_CALL, 10) + pstr("", 16) + pstr("", 16) + pstr("CQCQ", 4) +
            pstr("", 4) + b"1" + bytes([1, 0, 1, 1, BAUDOT]))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def cq_recording(workdir):
    """minimodem's CQ behind LEAD_S seconds of silence, as a.wav."""
    cq = os.path.join(workdir, "cq.wav")
    subprocess.run(["minimodem", "--tx", "-q", "rtty", *TONES, "-R", "8000", "-f", cq],
                   input=(CQ + "\n").encode(), check=True)
    path = os.path.join(workdir, "a.wav")
    with wave.open(cq) as src, wave.open(path, "wb") as dst:
        dst.setnchannels(1)
        dst.setsampwidth(2)
        dst.setframerate(src.getframerate())
        dst.writeframes(b"\0\0" * (src.getframerate() * LEAD_S))
        dst.writeframes(src.readframes(src.getnframes()))
    return path


def rig_ptt(port):
    out = subprocess.run(["rigctl", "-m", "2", "-r", f"127.0.0.1:{port}", "t"],
                         capture_output=True, text=True, timeout=10).stdout.strip()
    return out[:1]


def receive_text(dorv):
    return "\n".join(row[1:79].rstrip() for row in dorv.receive_window())


def test(build_dir):
    for tool in ("minimodem", "rigctld", "rigctl"):
        e2e.check(shutil.which(tool), f"{tool} is not installed (scripts/install-deps --tests)")
    workdir = tempfile.mkdtemp(prefix="dorv-e2e-radio-")
    port = free_port()
    rig = subprocess.Popen(["rigctld", "-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t",
                            str(port)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    sim = None
    dorv = None
    try:
        e2e.wait_until(lambda: rig_ptt(port) == "0", "rigctld answering")
        out_wav = os.path.join(workdir, "b.wav")
        sim = subprocess.Popen(
            [f"{build_dir}/dist/tono-sim", "--audio-in", cq_recording(workdir),
             "--audio-out", out_wav, "--ptt", f"rig:127.0.0.1:{port}"],
            stdout=subprocess.PIPE, text=True)
        pty_path = sim.stdout.readline().strip()
        e2e.check(pty_path.startswith("/dev/"), f"tono-sim printed {pty_path!r}")

        dorv = e2e.Dorv(build_dir, "radio", pty_path)
        with open(os.path.join(dorv.station, "DORV777.CFG"), "wb") as f:
            f.write(setup_record())
        dorv.start()
        dorv.pass_sign_on()
        dorv.wait_main_screen()
        dorv.wait_text(e2e.INIT_MESSAGE, timeout=40)
        dorv.wait_gone(e2e.INIT_MESSAGE, timeout=60)

        def captured():
            m = re.match(f"F1{ARROW}([A-Z0-9/]+) *$", dorv.pane.at(35, e2e.STATUS_ROW, 15))
            return m.group(1) if m and m.group(1) != "His" else None

        call = e2e.wait_until(captured, "the CQ's call captured", timeout=LEAD_S + 40,
                              interval=0.5, detail=dorv.pane.dump)
        e2e.check(call == HIS_CALL, f"captured {call}, not {HIS_CALL}")
        e2e.wait_until(lambda: CQ in receive_text(dorv).replace("\n", ""), "the whole CQ",
                       timeout=20, detail=dorv.pane.dump)

        dorv.pane.keys("F2")
        dorv.pane.type(REPLY + " ")
        dorv.pane.keys("F1")
        dorv.pane.keys("F2")
        e2e.wait_until(lambda: rig_ptt(port) == "1", "PTT on while sending", interval=0.1)
        e2e.wait_until(lambda: f"{HIS_CALL} DE {OWN_CALL}" in
                       receive_text(dorv).split(REPLY)[-1], "echo of F1 after the reply",
                       timeout=60, interval=0.2, detail=dorv.pane.dump)
        e2e.check(rig_ptt(port) == "1", "PTT off before the over ended")
        e2e.wait_until(lambda: rig_ptt(port) == "0", "PTT off after the over", timeout=10,
                       interval=0.1)
        code, _ = dorv.quit()
        e2e.check(code == 0, f"DORV777's exit code {code}")
        sim.send_signal(signal.SIGTERM)
        sim.wait(timeout=10)

        heard = subprocess.run(["minimodem", "--rx", "-q", "rtty", *TONES, "-f", out_wav],
                               capture_output=True, text=True, timeout=60).stdout
        lines = [line.strip() for line in heard.replace("\r", "\n").split("\n") if line.strip()]
        e2e.check(lines == [REPLY, f"{HIS_CALL} DE {OWN_CALL}"],
                  f"minimodem decoded {heard!r} from b.wav")
    finally:
        if dorv is not None:
            dorv.close()
        if sim is not None and sim.poll() is None:
            sim.kill()
            sim.wait()
        rig.terminate()
        rig.wait()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
