#!/usr/bin/env python3
"""Checks every quoted #include of the tree against the allowed-dependency table.

Usage: check_layers.py SOURCE_DIR [TABLE]

A file belongs to the longest folder (or file) of the table that holds it; an include
is allowed when it stays in the file's own entry or reaches an entry that the file's
entry may include, directly or through the entries below it. Prints every include that
breaks the table, and every cycle in the table itself; exits 1 on any.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCE_SUFFIXES = (".h", ".cpp", ".cc", ".hpp")


def read_table(path):
    table = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            entry, *allowed = line.split()
            if entry in table:
                raise SystemExit(f"{path}:{number}: {entry} is listed twice")
            table[entry] = allowed
    for entry, allowed in table.items():
        for target in allowed:
            if target not in table:
                raise SystemExit(f"{path}: {entry} names {target}, which has no line")
    return table


def cycles(table):
    found, state = [], {}

    def visit(entry, trail):
        state[entry] = "open"
        for target in table[entry]:
            if state.get(target) == "open":
                found.append(trail[trail.index(target):] + [target])
            elif target not in state:
                visit(target, trail + [target])
        state[entry] = "done"

    for entry in table:
        if entry not in state:
            visit(entry, [entry])
    return found


def reach(table):
    closure = {}

    def below(entry):
        if entry not in closure:
            closure[entry] = set()
            for target in table[entry]:
                closure[entry] |= {target} | below(target)
        return closure[entry]

    return {entry: below(entry) for entry in table}


def owner(table, path):
    best = None
    for entry in table:
        if path == entry or path.startswith(entry + "/"):
            if best is None or len(entry) > len(best):
                best = entry
    return best


def source_files(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
        for name in files:
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), root)


def resolve(root, source, included):
    beside = os.path.normpath(os.path.join(os.path.dirname(source), included))
    if os.path.exists(os.path.join(root, beside)):
        return beside
    return os.path.normpath(included)


def check(root, table):
    errors = [f"the table goes round: {' -> '.join(c)}" for c in cycles(table)]
    if errors:
        return errors
    allowed = reach(table)
    for source in sorted(source_files(root)):
        entry = owner(table, source)
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for included in INCLUDE.findall(text):
            target_path = resolve(root, source, included)
            if not os.path.exists(os.path.join(root, target_path)):
                errors.append(f"{source}: includes {included}, which does not exist")
                continue
            target = owner(table, target_path)
            if entry is None or target is None:
                errors.append(f"{source}: includes {included}, outside every folder of the table")
            elif target != entry and target not in allowed[entry]:
                errors.append(f"{source}: {entry} may not include {target} ({included})")
    return errors


def main():
    root = sys.argv[1]
    table_path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "layers.txt")
    errors = check(root, read_table(table_path))
    for e in errors:
        print(e)
    if errors:
        print(f"{len(errors)} include(s) against {os.path.relpath(table_path, root)}")
        return 1
    print("every include follows the table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
