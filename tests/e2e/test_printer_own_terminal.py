#!/usr/bin/env python3
"""The program's own terminal as the printer (LEXIPHON_LPT1=/dev/tty): the
printout goes over the screen, and the frame after it paints every cell, so
that the work screen with "Printing completed." and the question stands
exactly, without a trace of the printout; so does the next work screen."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import Terminal, expect, expect_equal, run  # noqa: E402
from listing import (INSIDE, another, check_completion, check_frame,  # noqa: E402
                     check_title_row, enter_number, frame_row, row_10_after_entry,
                     wait_for_question, words)

DIGITS = "1001023"


def check_clean(screen, what):
    """Nothing of the printout anywhere, and nothing below the frame."""
    for row in range(1, 26):
        expect("representing" not in screen.text(row) and words(DIGITS)[0] not in screen.text(row),
               f"{what}: the printout shows on row {row}", screen)
    for row in range(20, 26):
        expect_equal(screen.text(row), " " * 80, f"{what}: row {row} blank", screen)


def test(binary):
    with Terminal(binary, env={"LEXIPHON_LPT1": "/dev/tty"}) as term:
        enter_number(term, DIGITS, first=True)
        term.type("p")
        wait_for_question(term)
        screen = term.settle(quiet=0.3)
        check_completion(screen, DIGITS, "Printing completed.", "after the printout")
        check_clean(screen, "after the printout")

        another(term)
        enter_number(term, DIGITS)
        screen = term.settle(quiet=0.3)
        check_title_row(screen, "the next work screen")
        check_frame(screen, "the next work screen")
        expect_equal(frame_row(screen, 10), row_10_after_entry(DIGITS), "row 10", screen)
        expect(screen.text(13, 3).startswith("Send output to"), "the menu on row 13", screen)
        for row in (8, 9, 11, 12, 14, 15, 16, 17, 18):
            expect_equal(frame_row(screen, row), " " * INSIDE, f"row {row} blank", screen)
        check_clean(screen, "the next work screen")


if __name__ == "__main__":
    run(test)
