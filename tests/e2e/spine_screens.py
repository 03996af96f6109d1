#!/usr/bin/env python3
"""The screens of DORV777's start as the user sees them in a real terminal.

Sign-on: the three nested frames, the title in block letters (blank cells in the title
colour, the dash a row of upper-half blocks), the version, the controller line and the
prompt. Without DORV777.CFG: the warning screen. Then the main screen: the frame with
its title, the status row with its fields and the clock, which ticks.
"""
import re
import sys

import e2e


def expect_at(column, row, text, lines):
    got = lines[row - 1][column - 1:column - 1 + len(text)]
    e2e.check(got == text, f"row {row} column {column}: {got!r}, expected {text!r}\n"
              + "\n".join(f"{i + 1:2d}|{l}|" for i, l in enumerate(lines)))


def title_groups(cells):
    """The block letters of rows 7-10: runs of columns holding title cells (blank cells
    coloured apart from the screen's background, or upper-half blocks)."""
    screen_bg = cells[0][0][2]
    marked = set()
    for row in range(6, 10):
        for column, (char, _, bg) in enumerate(cells[row]):
            if (char == " " and bg != screen_bg) or char == "\u2580":
                marked.add(column)
    groups, current = [], []
    for column in range(e2e.COLUMNS):
        if column in marked:
            current.append(column)
        elif current:
            groups.append(current)
            current = []
    return groups


def check_sign_on(dorv):
    pane = dorv.pane
    dorv.wait_text(e2e.SIGN_ON_PROMPT)
    lines = pane.lines()
    expect_at(25, 22, e2e.SIGN_ON_PROMPT, lines)
    expect_at(33, 12, " Version 8.07 ", lines)
    expect_at(27, 14, " CONTROLLER FOR TONO \u0398-777 ", lines)
    # Three nested double-line frames, the outer one 5,3 - 76,14; texts cross only
    # their bottom edges.
    for x1, y1, x2, y2 in [(5, 3, 76, 14), (7, 4, 74, 13), (9, 5, 72, 12)]:
        expect_at(x1, y1, "\u2554" + "\u2550" * (x2 - x1 - 1) + "\u2557", lines)
        expect_at(x1, y2, "\u255a", lines)
        expect_at(x2, y2, "\u255d", lines)
        for row in range(y1 + 1, y2):
            expect_at(x1, row, "\u2551", lines)
            expect_at(x2, row, "\u2551", lines)
    groups = title_groups(pane.cells())
    e2e.check(len(groups) == 8, f"{len(groups)} title letters, expected 8 (DORV-777)\n"
              + pane.dump())
    dash = groups[4]
    dash_text = "".join(lines[row][c] for row in range(6, 10) for c in dash).strip()
    e2e.check(dash_text == "\u2580" * 4, f"the dash is {dash_text!r}, expected four \u2580")


def check_setup_warning(dorv):
    dorv.wait_text(e2e.WARNING_PROMPT)
    lines = dorv.pane.lines()
    expect_at(33, 6, "<<< WARNING >>>", lines)
    expect_at(38, 4, "<<< WARNING >>>", lines)
    expect_at(12, 8, "Configuration file (DORV777.CFG) not found on current path",
              lines)
    expect_at(27, 10, "TONO \u0398-777 NOT INITIALIZED", lines)
    expect_at(19, 16, e2e.WARNING_PROMPT, lines)


def check_main_screen(dorv):
    dorv.wait_main_screen()
    pane = dorv.pane
    lines = pane.lines()
    top = lines[0]
    e2e.check(top[0] == "\u2554" and top[79] == "\u2557", f"top frame row {top!r}")
    expect_at(36, 1, " DORV-777 ", lines)
    e2e.check(lines[24][0] == "\u255a" and lines[24][79] == "\u255d",
              f"bottom frame row {lines[24]!r}")
    for row in range(2, 16):
        e2e.check(lines[row - 1][0] == "\u2551" and lines[row - 1][79] == "\u2551",
                  f"side of the frame, row {row}: {lines[row - 1]!r}")
    # Status row: window column c is screen column c + 1.
    fields = [(3, "TB\u2192Hold"), (11, "\u2551"), (13, "BAUDOT "), (21, "\u2551"),
              (23, "---"), (27, "\u2502"), (29, "---"), (33, "\u2551"),
              (35, "F1\u2192His Call(a) "), (51, "\u2502"), (53, "F3\u2192His Name    "),
              (69, "\u2551")]
    for column, text in fields:
        expect_at(column, e2e.STATUS_ROW, text, lines)
    clock = lambda: pane.at(71, e2e.STATUS_ROW, 9)
    first = clock()
    e2e.check(re.fullmatch(r"\d\d:\d\d:\d\d ", first), f"clock {first!r}")
    e2e.wait_until(lambda: clock() != first, "clock tick", detail=pane.dump)


def test(build_dir):
    line = e2e.LinePty()
    dorv = e2e.Dorv(build_dir, "spine", line.path)
    try:
        dorv.start()
        check_sign_on(dorv)
        dorv.pane.keys("Enter")
        check_setup_warning(dorv)
        dorv.pane.keys("Enter")
        check_main_screen(dorv)
        dorv.wait_main_loop()
        code, _ = dorv.quit()
        e2e.check(code == 0, f"exit code {code}")
    finally:
        dorv.close()
        line.close()


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
