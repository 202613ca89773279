#!/usr/bin/env python3
"""The title screen cell by cell, its five-second pause, then the work screen."""
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import (BOX, NORMAL, REVERSE, Terminal, expect, expect_colours,  # noqa: E402
                     expect_equal, run, version_line)

TITLE = "L  E  X  I  P  H  O  N"


def check_frame(screen, top, left, bottom, right):
    """A frame with its title bar two rows below the top edge."""
    width = right - left - 1
    expect_equal(screen.text(top, left, right - left + 1),
                 BOX["top_left"] + BOX["horizontal"] * width + BOX["top_right"],
                 f"top edge, row {top}", screen)
    expect_equal(screen.text(top + 2, left, right - left + 1),
                 BOX["bar_left"] + BOX["horizontal"] * width + BOX["bar_right"],
                 f"title bar, row {top + 2}", screen)
    expect_equal(screen.text(bottom, left, right - left + 1),
                 BOX["bottom_left"] + BOX["horizontal"] * width + BOX["bottom_right"],
                 f"bottom edge, row {bottom}", screen)
    for row in range(top + 1, bottom):
        if row == top + 2:
            continue
        expect_equal(screen.cell(row, left).char + screen.cell(row, right).char,
                     BOX["vertical"] * 2, f"sides of row {row}", screen)
    expect_equal(screen.text(top + 1, 30, len(TITLE)), TITLE, f"title on row {top + 1}", screen)


def check_title_screen(screen, version):
    for row in range(1, 26):
        expect_equal({bg for _, bg in screen.colours(row)}, {7},
                     f"background of row {row}", screen)
        inked = {c.fg for c in screen.cells[row - 1] if c.char != " "}
        expect(inked <= {0}, f"row {row} has text that is not black: {inked}", screen)
    check_frame(screen, 2, 2, 23, 79)
    expect_equal(screen.text(10, 35, len(version)), version, "version", screen)
    # Our own 26-character line below the frame, columns 29 to 54.
    row24 = screen.text(24)
    expect(row24[28] != " " and row24[53] != " ", "row 24 line fills columns 29 to 54", screen)
    expect_equal(row24[:28] + row24[54:], " " * 54, "row 24 outside columns 29 to 54", screen)
    expect_colours(screen, 24, REVERSE, "row 24 colours", 29, 54)
    for row in (1, 24, 25):
        expect_equal(screen.text(row, 1, 28), " " * 28, f"row {row} left of the texts", screen)
    for row in range(1, 26):
        expect_equal(screen.cell(row, 1).char + screen.cell(row, 80).char, "  ",
                     f"columns 1 and 80 of row {row}", screen)


def check_work_screen(screen):
    for row in range(1, 26):
        expect_colours(screen, row, NORMAL, f"colours of row {row}")
    check_frame(screen, 5, 1, 19, 79)
    for row in list(range(1, 5)) + list(range(20, 26)):
        expect_equal(screen.text(row), " " * 80, f"row {row} is blank", screen)
    for row in range(1, 26):
        expect_equal(screen.cell(row, 80).char, " ", f"column 80 of row {row}", screen)


def test(binary):
    with Terminal(binary) as term:
        term.wait_for_title()
        shown = time.monotonic()
        # The title comes in one write, but tmux may show it in pieces on a
        # busy machine (TERM=screen has no synchronized output): the rows
        # below the version may still be on their way.
        screen = term.settle()
        check_title_screen(screen, version_line(binary))
        expect(not term.cursor().visible, "cursor hidden on the title screen")

        screen = term.wait_until(lambda s: s.cell(5, 1).char == BOX["top_left"], 10,
                                 "the work screen")
        expect(time.monotonic() - shown >= 4.0, "the title screen stays for five seconds")
        screen = term.settle()
        check_work_screen(screen)
        expect(not term.cursor().visible, "cursor hidden on the work screen")


if __name__ == "__main__":
    run(test)
