#!/usr/bin/env python3
"""tono-sim on a sound card through PortAudio and ALSA, with no sound hardware: a
private ALSA configuration (HOME/.asoundrc) defines a card whose capture reads a file
and whose playback writes one (ALSA's file plugin, 32-bit float samples as PortAudio
opens them). minimodem's CQ, behind 2 s of silence, is the receiver's audio: it
reaches the pty. Then text typed on the pty goes out as RTTY that minimodem decodes
from what the card played."""
import array
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import wave

import e2e

CQ = "CQ CQ DE DL1ABC DL1ABC K"
REPLY = "DL1ABC DE W1AW TNX"
TONES = ["-M", "1275", "-S", "1445"]
RATE = 8000


def float_samples(wav_path, lead_s):
    with wave.open(wav_path) as w:
        pcm = array.array("h", w.readframes(w.getnframes()))
    out = array.array("f", [0.0] * (RATE * lead_s))
    out.extend(x / 32768.0 for x in pcm)
    out.extend([0.0] * (RATE * 60))  # then silence while the test goes on
    return out


def test(build_dir):
    for tool in ("minimodem",):
        e2e.check(shutil.which(tool), f"{tool} is not installed (scripts/install-deps --tests)")
    home = tempfile.mkdtemp(prefix="dorv-e2e-radio-card-")
    sim = None
    try:
        cq_wav = os.path.join(home, "cq.wav")
        subprocess.run(["minimodem", "--tx", "-q", "rtty", *TONES, "-R", str(RATE), "-f",
                        cq_wav], input=(CQ + "\n").encode(), check=True)
        captured = os.path.join(home, "capture.f32")
        played = os.path.join(home, "played.f32")
        with open(captured, "wb") as f:
            float_samples(cq_wav, 2).tofile(f)
        with open(os.path.join(home, ".asoundrc"), "w") as f:
            f.write('pcm.radio {\n  type file\n  slave.pcm null\n'
                    f'  file "{played}"\n  infile "{captured}"\n  format "raw"\n}}\n')
        env = dict(os.environ, HOME=home)
        listed = subprocess.run([f"{build_dir}/dist/tono-sim", "--audio-list"], env=env,
                                capture_output=True, text=True, timeout=30).stdout
        e2e.check(" radio " in listed, f"--audio-list does not show the card: {listed!r}")
        errors = open(os.path.join(home, "stderr.txt"), "w+")
        sim = subprocess.Popen([f"{build_dir}/dist/tono-sim", "--audio", "radio",
                                "--audio-rate", str(RATE)], stdout=subprocess.PIPE,
                               stderr=errors, text=True, env=env)
        pty_path = sim.stdout.readline().strip()
        e2e.check(pty_path.startswith("/dev/"), f"tono-sim printed {pty_path!r}")
        # The card's latencies are reported, and at 8000 Hz they leave AMTOR ARQ's
        # turn-around room (a buffer of a fixed 256 frames would be 32 ms each way).
        errors.seek(0)
        said = errors.read()
        errors.close()
        latency = re.search(r"sound card at 8000 Hz: input latency ([0-9.]+) ms, "
                            r"output ([0-9.]+) ms", said)
        e2e.check(latency is not None, f"tono-sim did not report the card's latency: {said!r}")
        e2e.check(max(float(latency.group(1)), float(latency.group(2))) <= 20,
                  f"the card's latency leaves ARQ no room: {latency.group(0)!r}")
        e2e.check("ARQ may not link" not in said, f"tono-sim warned: {said!r}")
        fd = os.open(pty_path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        got = b""

        def read_until(text):
            def seen():
                nonlocal got
                try:
                    got += os.read(fd, 4096)
                except BlockingIOError:
                    pass
                return text.encode() in got
            return seen
        try:
            e2e.wait_until(read_until(CQ), "the CQ on the pty", timeout=30,
                           detail=lambda: repr(got))
            os.write(fd, (REPLY + "\t").encode())
            e2e.wait_until(read_until(REPLY), "the echo of the reply", timeout=30,
                           detail=lambda: repr(got))
            # The tail and the PTT's hang after the last character.
            e2e.wait_until(lambda: os.path.getsize(played) > 4 * RATE * 12, "the card's audio",
                           timeout=30)
        finally:
            os.close(fd)
        sim.send_signal(signal.SIGTERM)
        sim.wait(timeout=10)
        e2e.check(sim.returncode == 0, f"tono-sim's exit code {sim.returncode}")
        samples = array.array("f")
        with open(played, "rb") as f:
            samples.frombytes(f.read())
        out_wav = os.path.join(home, "played.wav")
        with wave.open(out_wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(array.array("h", (int(max(-1.0, min(1.0, x)) * 32767)
                                            for x in samples)).tobytes())
        heard = subprocess.run(["minimodem", "--rx", "-q", "rtty", *TONES, "-f", out_wav],
                               capture_output=True, text=True, timeout=60).stdout
        e2e.check(heard.strip() == REPLY, f"minimodem decoded {heard!r} from the card's audio")
    finally:
        if sim is not None and sim.poll() is None:
            sim.kill()
            sim.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
