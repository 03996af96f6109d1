#!/usr/bin/env python3
"""Decoding latency through tono-sim: from the start of a character's stop bit in the
audio to its byte read from the unit's pty, end to end on the real program.

build/bench/modem_latency --keyed writes one run's audio (letters keyed back to back,
white noise at the SNR given) and where each stop bit begins. tono-sim runs as a modem
on a pipe (--audio-raw --audio-rate 8000 --audio-in - --audio-out /dev/null); the
unit is set to the condition's mode, speed and tones through the pty, and the audio
goes into the pipe in real time, a block of block_ms at a time, each block written
when its last sample is due, as a sound card hands over its periods. So no sample
waits in the pipe before it could have been heard, and a stop bit's moment is the time
its sample was due. Another thread reads the pty (the program's side, raw) and stamps
every byte as it arrives. A run counts only if the copy is exact, so that each byte
is matched to its character.

Latency therefore holds, besides the receiver's own decision: up to a block of the
feed (the card's period), the wait for tono-sim's next turn (at most its 10 ms step),
and the unit's output to the PC at 1200 bit/s 8N1 (8.3 ms a byte).

usage: bench/modem_pty_latency.py [build=build] [chars=100] [runs=2] [block_ms=2]
                                  [snr=100,3]
Prints a Markdown table; the write column is how late the feed's writes came against
their schedule (the pacing's own error), at most.
"""
import os
import select
import statistics
import subprocess
import sys
import termios
import threading
import time
import tty

import bench_csv

RATE = 8000
LEAD_S = 1.0  # silence before the transmission: the unit is set, tono-sim is reading
CONDITIONS = [
    # name (as modem_latency knows it), the unit's commands, one character's time in ms
    ("RTTY 45.45Bd/170Hz", b"\x1bM3\x1bS045\x1bT1", 7.5 / 45.45 * 1000),
    ("RTTY 75Bd/850Hz", b"\x1bM3\x1bS075\x1bT3", 7.5 / 75 * 1000),
    ("ASCII 110Bd/170Hz", b"\x1bM1\x1bS110\x1bT1", 11 / 110 * 1000),
]


DEFAULTS = {"build": "build", "chars": "100", "runs": "2", "block_ms": "2", "snr": "100,3"}


def keyed(build, name, snr, chars, seed, path):
    out = subprocess.run([os.path.join(build, "bench", "modem_latency"), "--keyed", name,
                          str(snr), str(chars), str(seed), path],
                         capture_output=True, text=True, check=True).stdout.split("\n")
    return out[0], [float(x) for x in out[1:] if x]


def one_run(opts, name, commands, snr, seed, work):
    raw = os.path.join(work, "keyed.raw")
    text, stop_at = keyed(opts["build"], name, snr, int(opts["chars"]), seed, raw)
    with open(raw, "rb") as f:
        audio = bytes(int(LEAD_S * RATE) * 2) + f.read()
    lead = LEAD_S * RATE
    sim = subprocess.Popen(
        [os.path.join(opts["build"], "dist", "tono-sim"), "--audio-raw", "--audio-rate",
         str(RATE), "--audio-in", "-", "--audio-out", "/dev/null"],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=False)
    fd = None
    try:
        pty_path = sim.stdout.readline().decode().strip()
        fd = os.open(pty_path, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(fd)
        termios.tcflush(fd, termios.TCIFLUSH)
        os.write(fd, commands)
        got = []  # (time, byte)
        done = threading.Event()

        def reader():
            while len(got) < len(text) and not done.is_set():
                if not select.select([fd], [], [], 0.1)[0]:
                    continue
                data = os.read(fd, 256)
                now = time.monotonic()
                got.extend((now, b) for b in data)

        thread = threading.Thread(target=reader, daemon=True)
        thread.start()
        block = int(float(opts["block_ms"]) * RATE / 1000) * 2
        pipe = sim.stdin.fileno()
        t0 = time.monotonic()  # when sample 0 sounds
        worst_lag = 0.0
        for at in range(0, len(audio), block):
            chunk = audio[at:at + block]
            due = t0 + (at + len(chunk)) / 2 / RATE
            wait = due - time.monotonic()
            if wait > 0:
                time.sleep(wait)
            os.write(pipe, chunk)
            worst_lag = max(worst_lag, time.monotonic() - due)
        thread.join(timeout=2.0)
        done.set()
        thread.join()
        heard = bytes(b for _, b in got).decode(errors="replace")
        if heard != text:
            print(f"{name} {snr:+g} dB seed {seed}: copy not exact, left out", file=sys.stderr)
            return [], worst_lag
        return [1000 * (t - (t0 + (lead + s) / RATE)) for (t, _), s in zip(got, stop_at)], \
            worst_lag
    finally:
        if fd is not None:
            os.close(fd)
        sim.stdin.close()
        sim.terminate()
        sim.wait(timeout=10)


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(p * len(values)))]


def main():
    opts = bench_csv.options(sys.argv, DEFAULTS, __doc__)
    work = f"/tmp/modem_pty_latency.{os.getpid()}"
    os.makedirs(work, exist_ok=True)
    print(f"block {opts['block_ms']} ms, {opts['chars']} characters a run (letters), "
          f"{opts['runs']} runs a row")
    print()
    print("| condition | SNR dB | characters | median | 99th percentile | most | one character "
          "| feed's writes late by, most |")
    print("|---|---|---|---|---|---|---|---|")
    try:
        for name, commands, char_ms in CONDITIONS:
            for snr in [float(x) for x in opts["snr"].split(",")]:
                latencies = []
                lag = 0.0
                for run in range(int(opts["runs"])):
                    values, worst = one_run(opts, name, commands, snr, 100 * run + 7, work)
                    latencies += values
                    lag = max(lag, worst)
                snr_text = "clean" if snr >= 100 else f"{snr:+g}"
                if not latencies:
                    print(f"| {name} | {snr_text} | 0 | | | | {char_ms:.0f} ms | |")
                    continue
                print(f"| {name} | {snr_text} | {len(latencies)} | "
                      f"{statistics.median(latencies):.1f} ms | "
                      f"{percentile(latencies, 0.99):.1f} ms | {max(latencies):.1f} ms | "
                      f"{char_ms:.0f} ms | {1000 * lag:.1f} ms |", flush=True)
    finally:
        for f in os.listdir(work):
            os.unlink(os.path.join(work, f))
        os.rmdir(work)


if __name__ == "__main__":
    main()
