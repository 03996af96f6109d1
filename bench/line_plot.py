"""Line plots as PNG, drawn with ImageMagick's convert (no plotting library here): the
benchmarks' tables against SNR. A plot is its axes (a linear or logarithmic y, the ticks
and their labels, an optional grey guide line) and its series (a label, the points, a
colour, solid or dashed), the legend on the right."""
import math
import subprocess

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
COLOURS = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"]


class Axes:
    def __init__(self, x_range, x_ticks, x_label, y_range, y_ticks, y_label, log_y=False,
                 guide=None):
        self.x_range, self.x_ticks, self.x_label = x_range, x_ticks, x_label
        self.y_range, self.y_ticks, self.y_label = y_range, y_ticks, y_label
        self.log_y, self.guide = log_y, guide


def draw(path, axes, series):
    """series: (label, [(x, y)], colour, dash) with dash "" for a solid line; values
    beyond the y range are drawn at its edge."""
    w, h, left, right, top, bottom = 1000, 620, 80, 300, 40, 60
    (x0, x1), (y0, y1) = axes.x_range, axes.y_range
    x_of = lambda x: left + (x - x0) / (x1 - x0) * (w - left - right)
    if axes.log_y:
        y_of = lambda y: top + (math.log10(y1) - math.log10(min(max(y, y0), y1))) / \
            (math.log10(y1) - math.log10(y0)) * (h - top - bottom)
    else:
        y_of = lambda y: top + (y1 - min(max(y, y0), y1)) / (y1 - y0) * (h - top - bottom)
    grid = ["-fill", "none", "-stroke", "#cccccc", "-strokewidth", "1"]
    for x in axes.x_ticks:
        grid += ["-draw", f"line {x_of(x):.0f},{top} {x_of(x):.0f},{h - bottom}"]
    for y, _ in axes.y_ticks:
        grid += ["-draw", f"line {left},{y_of(y):.0f} {w - right},{y_of(y):.0f}"]
    if axes.guide is not None:
        grid += ["-stroke", "#888888", "-draw",
                 f"line {left},{y_of(axes.guide):.0f} {w - right},{y_of(axes.guide):.0f}"]
    text = ["-stroke", "none", "-fill", "black", "-font", FONT, "-pointsize", "14"]
    for x in axes.x_ticks:
        text += ["-draw", f"text {x_of(x) - 8:.0f},{h - bottom + 20} '{x}'"]
    for y, label in axes.y_ticks:
        text += ["-draw", f"text 10,{y_of(y) + 5:.0f} '{label}'"]
    text += ["-draw", f"text {w / 2 - 150:.0f},{h - 15} '{axes.x_label}'",
             "-draw", f"text {left},{top - 15} '{axes.y_label}'"]
    lines = []
    legend_y = top + 10
    for label, points, colour, dash in series:
        style = ["-fill", "none", "-stroke", colour, "-strokewidth", "2"]
        dashed = f"stroke-dasharray {dash} " if dash else ""
        if points:
            drawn = " ".join(f"{x_of(x):.0f},{y_of(y):.0f}" for x, y in sorted(points))
            lines += style + ["-draw", f"{dashed}polyline {drawn}"]
        lines += ["-stroke", "none", "-fill", colour, "-font", FONT, "-pointsize", "13",
                  "-draw", f"text {w - right + 20},{legend_y + 4} '{label}'"]
        lines += style + ["-draw",
                          f"{dashed}line {w - right + 2},{legend_y} {w - right + 16},{legend_y}"]
        legend_y += 22
    subprocess.run(["convert", "-size", f"{w}x{h}", "xc:white", *grid, *text, *lines, path],
                   check=True)


def percent_ticks(lowest_exponent):
    """Log ticks from 100% down to 10^lowest_exponent."""
    return [(10 ** -e, "100%" if e == 0 else f"{100 * 10 ** -e:g}%")
            for e in range(0, lowest_exponent + 1)]
