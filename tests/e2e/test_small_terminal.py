#!/usr/bin/env python3
"""A terminal smaller than 80 x 24 shows a one-line notice and waits; keys
typed meanwhile stay queued; when it grows the screen is drawn in full."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import BOX, Terminal, expect, expect_equal, run  # noqa: E402


def shows_notice(screen):
    return "enlarge" in screen.text(1)


def test(binary):
    with Terminal(binary, columns=60, rows=20) as term:
        screen = term.wait_until(shows_notice, 5, "the notice")
        for row in range(2, 21):
            expect_equal(screen.text(row, 1, 60), " " * 60, f"row {row} blank", screen)
        term.type("5551234")

        term.resize(79, 30)  # still too narrow
        screen = term.wait_until(shows_notice, 5, "the notice at the new size")
        term.resize(100, 23)  # wide enough but too short
        term.wait_until(shows_notice, 5, "the notice at the new size")

        term.resize(80, 25)
        screen = term.wait_until(lambda s: s.cell(5, 1).char == BOX["top_left"] or
                                 s.cell(2, 2).char == BOX["top_left"], 10,
                                 "the program's screen after growing")
        expect(not shows_notice(screen), "notice gone", screen)
        # The digits typed while the window was too small are the number.
        screen = term.wait_for_text("Send output to", timeout=15, row=13)
        screen = term.settle()
        expect_equal(screen.text(10, 38, 8), "555-1234", "queued digits", screen)
        expect_equal(screen.cell(19, 79).char, BOX["bottom_right"], "frame drawn in full", screen)

        term.resize(70, 25)
        term.wait_until(shows_notice, 5, "the notice after shrinking")
        term.resize(80, 25)
        screen = term.wait_for_text("Send output to", row=13)
        expect_equal(screen.text(10, 38, 8), "555-1234", "redrawn after growing again", screen)


if __name__ == "__main__":
    run(test)
