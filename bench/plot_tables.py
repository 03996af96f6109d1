#!/usr/bin/env python3
"""Plots of the AMTOR ARQ throughput, AMTOR FEC CER and CW CER tables against SNR, as
bench/modem_cer.py draws bench/modem_cer.png. Each one runs its benchmark (or reads its
CSV) and averages the runs per SNR.

usage: bench/plot_tables.py [build=build] [runs=3] [arq_csv=FILE] [fec_csv=FILE]
                            [cw_csv=FILE] [out=bench]
"""
import collections
import os
import sys
import tempfile

import bench_csv
import line_plot


def rows(opts, csv_key, program, *args):
    return bench_csv.rows(opts[csv_key], opts["build"], program, opts["runs"], *args)


def means(data, column):
    by_snr = collections.defaultdict(list)
    for r in data:
        by_snr[int(r["snr_db"])].append(float(r[column]))
    return {s: sum(v) / len(v) for s, v in by_snr.items()}


def arq(opts, path):
    data = rows(opts, "arq_csv", "arq_throughput", "600")
    axes = line_plot.Axes((-8, 10), range(-8, 11, 2), "SNR in 3 kHz (dB)", (0, 420),
                          [(v, str(v)) for v in range(0, 401, 50)],
                          "AMTOR ARQ a minute, mean of the runs (ideal 400 in grey)",
                          guide=400)
    series = [("text characters", list(means(data, "cpm").items()), line_plot.COLOURS[0], ""),
              ("combinations (shifts too)", list(means(data, "slots_pm").items()),
               line_plot.COLOURS[1], "8,5"),
              ("wrong characters", list(means(data, "wrong").items()), line_plot.COLOURS[2],
               "")]
    line_plot.draw(path, axes, series)


def cer(path, series, x_range, title):
    axes = line_plot.Axes(x_range, range(x_range[0], x_range[1] + 1, 2), "SNR in 3 kHz (dB)",
                          (1e-3, 1), line_plot.percent_ticks(3), title, log_y=True,
                          guide=0.01)
    line_plot.draw(path, axes, series)


def main(argv):
    opts = bench_csv.options(argv, {"build": "build", "runs": "3", "arq_csv": "", "fec_csv": "",
                                     "cw_csv": "", "out": "bench"}, __doc__)
    arq(opts, os.path.join(opts["out"], "arq_throughput.png"))
    fec = rows(opts, "fec_csv", "fec_cer", "300")
    cer(os.path.join(opts["out"], "fec_cer.png"),
        [("AMTOR FEC, tono-sim", list(means(fec, "ours_cer").items()), line_plot.COLOURS[0],
          "")], (-8, 6), "AMTOR FEC character error rate (1% line in grey)")
    with tempfile.TemporaryDirectory() as work:
        cw = rows(opts, "cw_csv", "cw_cer", "200", work)
    cer(os.path.join(opts["out"], "cw_cer.png"),
        [("CW, tono-sim", list(means(cw, "ours_cer").items()), line_plot.COLOURS[0], ""),
         ("CW, multimon-ng", list(means(cw, "multimon_cer").items()), line_plot.COLOURS[1],
          "8,5")], (-10, 6), "CW character error rate (1% line in grey)")


if __name__ == "__main__":
    main(sys.argv)
