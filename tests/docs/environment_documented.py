#!/usr/bin/env python3
"""Every environment variable the programs' host side reads (the table that opens
pc/host/run/host_settings.h) is described in the dorv777(1) man page and in the manual
DORV777.DOC. Names are compared with their numbers and drive letters as placeholders,
so DORV_COM1_IRQ in one place and DORV_COMn_IRQ in another are the same variable.

Argument: the source tree (by default the one this file is in).
"""
import os
import re
import sys

NAME_RE = re.compile(r"\b(?:DORV_[A-Za-z0-9_]+|COMSPEC|TZ)\b")


def normalised(name):
    name = re.sub(r"\d", "n", name)
    return re.sub(r"^DORV_DRIVE_[A-Z]$", "DORV_DRIVE_x", name)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def variables_read(header):
    """The first column of the header's opening table: '//   NAME   what it is'."""
    names = set()
    for line in header.splitlines():
        if not line.startswith("//"):
            break
        m = re.match(r"//   \(?([A-Z][A-Z0-9_]*)", line)
        if m:
            names.add(normalised(m.group(1)))
    return names


def main(source):
    read_by_host = variables_read(read(os.path.join(source, "pc/host/run/host_settings.h")))
    if not read_by_host:
        print("FAIL: no variables found in host_settings.h")
        return 1
    problems = []
    for doc in ("docs/dorv777.1.in", "docs/DORV777.DOC"):
        named = {normalised(n) for n in NAME_RE.findall(read(os.path.join(source, doc)))}
        missing = sorted(read_by_host - named)
        if missing:
            problems.append(f"{doc} does not describe {', '.join(missing)}")
    if problems:
        print("FAIL: " + "; ".join(problems))
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(here))))
