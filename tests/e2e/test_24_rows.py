#!/usr/bin/env python3
"""On an 80 x 24 terminal the screen shows rows 1 to 24 and never scrolls:
the title screen, the work screen, and a screen listing whose stop line
stands on row 23."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import (BOX, REVERSE, Terminal, expect, expect_colours, expect_equal,  # noqa: E402
                     run)


def test(binary):
    with Terminal(binary, rows=24) as term:
        screen = term.wait_for_title(row=10, column=35)
        expect_equal(screen.text(1), " " * 80, "row 1 blank", screen)
        expect_equal(screen.cell(2, 2).char, BOX["top_left"], "frame starts on row 2", screen)
        expect_equal(screen.cell(23, 2).char, BOX["bottom_left"], "frame ends on row 23", screen)
        expect(screen.text(24, 29, 26).strip() != "", "row 24 line shown", screen)
        for row in range(1, 25):
            expect_equal({bg for _, bg in screen.colours(row)}, {7}, f"row {row} grey", screen)
        expect_colours(screen, 24, REVERSE, "row 24 colours", 29, 54)

        term.type("5551234")
        screen = term.wait_for_text("Send output to", timeout=15, row=13)
        expect_equal(screen.cell(5, 1).char, BOX["top_left"], "work screen on row 5", screen)
        expect_equal(screen.text(10, 38, 8), "555-1234", "the number", screen)

        term.type("s")
        screen = term.wait_for_text("-- Press a key to continue --", timeout=10)
        screen = term.settle()
        expect_equal(screen.find("-- Press a key to continue --"), (23, 3), "stop line", screen)
        expect(screen.text(22).strip() != "", "row 22 holds words", screen)
        expect(screen.text(1).strip() != "", "row 1 holds words", screen)
        expect_equal(screen.text(24), " " * 80, "row 24 empty", screen)
        expect(not term.cursor().visible, "cursor hidden")


if __name__ == "__main__":
    run(test)
