#!/usr/bin/env python3
"""Character error rate against SNR, the unit's modem beside minimodem, as a table and a
plot. Runs build/bench/modem_cer (or reads its CSV), averages the runs, and prints a
Markdown table: CER per SNR and condition for both receivers, the lowest SNR at which
each stays at or under 1% CER from there up, and each one's CPU per second of audio.
The plot (PNG, drawn with ImageMagick) has CER on a log scale against SNR.

usage: bench/modem_cer.py [build=build] [runs=3] [chars=300] [csv=FILE] [png=FILE]
"""
import collections
import math
import os
import subprocess
import sys
import tempfile

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
COLOURS = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"]


def options(argv):
    opts = {"build": "build", "runs": "3", "chars": "300", "csv": "", "png": "modem_cer.png"}
    for arg in argv[1:]:
        key, _, value = arg.partition("=")
        if key not in opts:
            sys.exit(__doc__)
        opts[key] = value
    return opts


def rows(opts):
    if opts["csv"]:
        with open(opts["csv"]) as f:
            text = f.read()
    else:
        with tempfile.TemporaryDirectory() as work:
            text = subprocess.run([os.path.join(opts["build"], "bench", "modem_cer"), opts["runs"],
                                   opts["chars"], work], capture_output=True, text=True,
                                  check=True).stdout
    lines = text.strip().split("\n")
    head = lines[0].split(",")
    return [dict(zip(head, line.split(","))) for line in lines[1:]]


def threshold(by_snr):
    """The lowest SNR from which up every mean CER is at most 1%."""
    best = None
    for snr in sorted(by_snr, reverse=True):
        if by_snr[snr] > 0.01:
            break
        best = snr
    return best


def plot(path, conditions, cer):
    w, h, left, right, top, bottom = 1000, 620, 80, 300, 40, 60
    x_of = lambda snr: left + (snr + 10) / 20 * (w - left - right)
    y_of = lambda c: top + (0 - math.log10(max(c, 1e-4))) / 4 * (h - top - bottom)
    draw = ["-fill", "none", "-stroke", "#cccccc", "-strokewidth", "1"]
    for snr in range(-10, 11, 2):
        draw += ["-draw", f"line {x_of(snr):.0f},{top} {x_of(snr):.0f},{h - bottom}"]
    for e in range(0, 5):
        y = y_of(10 ** -e)
        draw += ["-draw", f"line {left},{y:.0f} {w - right},{y:.0f}"]
    draw += ["-stroke", "#888888", "-draw", f"line {left},{y_of(0.01):.0f} {w - right},{y_of(0.01):.0f}"]
    text = ["-stroke", "none", "-fill", "black", "-font", FONT, "-pointsize", "14"]
    for snr in range(-10, 11, 2):
        text += ["-draw", f"text {x_of(snr) - 8:.0f},{h - bottom + 20} '{snr}'"]
    for e in range(0, 5):
        label = "100%" if e == 0 else f"{100 * 10 ** -e:g}%"
        text += ["-draw", f"text 10,{y_of(10 ** -e) + 5:.0f} '{label}'"]
    text += ["-draw", f"text {w / 2 - 150:.0f},{h - 15} 'SNR in 3 kHz (dB)'",
             "-draw", f"text {left},{top - 15} 'character error rate (1% line in grey)'"]
    lines = []
    legend_y = top + 10
    for i, cond in enumerate(conditions):
        colour = COLOURS[i % len(COLOURS)]
        for who, dash in (("ours", ""), ("minimodem", "8,5")):
            points = " ".join(f"{x_of(s):.0f},{y_of(c):.0f}"
                              for s, c in sorted(cer[cond][who].items()))
            style = ["-fill", "none", "-stroke", colour, "-strokewidth", "2"]
            if dash:
                style += ["-stroke-dasharray", dash] if False else []
            lines += style + ["-draw", f"polyline {points}"] if not dash else \
                style + ["-draw", f"stroke-dasharray {dash} polyline {points}"]
            label = f"{cond} {'tono-sim' if who == 'ours' else 'minimodem'}"
            lines += ["-stroke", "none", "-fill", colour, "-font", FONT, "-pointsize", "13",
                      "-draw", f"text {w - right + 20},{legend_y + 4} '{label}'"]
            lines += ["-fill", "none", "-stroke", colour, "-strokewidth", "2", "-draw",
                      (f"stroke-dasharray {dash} " if dash else "") +
                      f"line {w - right + 2},{legend_y} {w - right + 16},{legend_y}"]
            legend_y += 22
    subprocess.run(["convert", "-size", f"{w}x{h}", "xc:white", *draw, *text, *lines, path],
                   check=True)


def main(argv):
    opts = options(argv)
    data = rows(opts)
    conditions = list(dict.fromkeys(r["condition"] for r in data))
    cer = {c: {"ours": collections.defaultdict(list), "minimodem": collections.defaultdict(list)}
           for c in conditions}
    cpu = collections.defaultdict(float)
    audio = 0.0
    for r in data:
        snr = int(r["snr_db"])
        cer[r["condition"]]["ours"][snr].append(float(r["ours_cer"]))
        cer[r["condition"]]["minimodem"][snr].append(float(r["minimodem_cer"]))
        cpu["ours"] += float(r["ours_cpu_s"])
        cpu["minimodem"] += float(r["minimodem_cpu_s"])
        audio += float(r["audio_s"])
    for c in conditions:
        for who in cer[c]:
            cer[c][who] = {s: sum(v) / len(v) for s, v in cer[c][who].items()}
    print("| SNR dB | " + " | ".join(f"{c}: tono-sim / minimodem" for c in conditions) + " |")
    print("|---|" + "---|" * len(conditions))
    for snr in range(10, -11, -1):
        cells = [f"{100 * cer[c]['ours'][snr]:.1f}% / {100 * cer[c]['minimodem'][snr]:.1f}%"
                 for c in conditions]
        print(f"| {snr:+d} | " + " | ".join(cells) + " |")
    print()
    print("| condition | 1% CER or better from here up: tono-sim | minimodem | tono-sim better by"
          " | CER at -5 dB: tono-sim | minimodem |")
    print("|---|---|---|---|---|---|")
    for c in conditions:
        ours, theirs = threshold(cer[c]["ours"]), threshold(cer[c]["minimodem"])
        gain = f"{theirs - ours} dB" if ours is not None and theirs is not None else "-"
        fmt = lambda t: "never" if t is None else f"{t:+d} dB"
        print(f"| {c} | {fmt(ours)} | {fmt(theirs)} | {gain} | {100 * cer[c]['ours'][-5]:.1f}%"
              f" | {100 * cer[c]['minimodem'][-5]:.1f}% |")
    print()
    print(f"CPU per second of audio: tono-sim {1000 * cpu['ours'] / audio:.2f} ms, minimodem "
          f"{1000 * cpu['minimodem'] / audio:.2f} ms (ratio {cpu['ours'] / cpu['minimodem']:.2f}),"
          f" {audio:.0f} s of audio each")
    if opts["png"]:
        plot(opts["png"], conditions, cer)


if __name__ == "__main__":
    main(sys.argv)
