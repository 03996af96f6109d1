#!/usr/bin/env python3
"""Character error rate against SNR, the unit's modem beside minimodem, as a table and a
plot. Runs build/bench/modem_cer (or reads its CSV), averages the runs, and prints a
Markdown table: CER per SNR and condition for both receivers, the lowest SNR at which
each stays at or under 1% CER from there up, and each one's CPU per second of audio.
The plot (PNG, drawn with ImageMagick) has CER on a log scale against SNR.

usage: bench/modem_cer.py [build=build] [runs=3] [chars=300] [csv=FILE] [png=FILE]
"""
import collections
import sys
import tempfile

import bench_csv
import line_plot


def rows(opts):
    with tempfile.TemporaryDirectory() as work:
        return bench_csv.rows(opts["csv"], opts["build"], "modem_cer", opts["runs"],
                              opts["chars"], work)


def threshold(by_snr):
    """The lowest SNR from which up every mean CER is at most 1%."""
    best = None
    for snr in sorted(by_snr, reverse=True):
        if by_snr[snr] > 0.01:
            break
        best = snr
    return best


def plot(path, conditions, cer):
    axes = line_plot.Axes((-10, 10), range(-10, 11, 2), "SNR in 3 kHz (dB)", (1e-4, 1),
                          line_plot.percent_ticks(4),
                          "character error rate (1% line in grey)", log_y=True, guide=0.01)
    series = []
    for i, cond in enumerate(conditions):
        colour = line_plot.COLOURS[i % len(line_plot.COLOURS)]
        for who, dash in (("ours", ""), ("minimodem", "8,5")):
            label = f"{cond} {'tono-sim' if who == 'ours' else 'minimodem'}"
            series.append((label, list(cer[cond][who].items()), colour, dash))
    line_plot.draw(path, axes, series)


def main(argv):
    opts = bench_csv.options(argv, {"build": "build", "runs": "3", "chars": "300", "csv": "",
                                     "png": "modem_cer.png"}, __doc__)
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
