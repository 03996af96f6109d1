"""What the benchmarks' Python scripts share: key=value arguments over defaults, and a
benchmark's CSV (from a file, or from running the program) as rows of dicts."""
import os
import subprocess
import sys


def options(argv, defaults, usage):
    opts = dict(defaults)
    for arg in argv[1:]:
        key, _, value = arg.partition("=")
        if key not in opts:
            sys.exit(usage)
        opts[key] = value
    return opts


def rows(csv_path, build, program, *args):
    """The CSV at csv_path, or else what build/bench/program prints given args."""
    if csv_path:
        with open(csv_path) as f:
            text = f.read()
    else:
        text = subprocess.run([os.path.join(build, "bench", program), *args],
                              capture_output=True, text=True, check=True).stdout
    lines = text.strip().split("\n")
    head = lines[0].split(",")
    return [dict(zip(head, line.split(","))) for line in lines[1:]]
