#!/usr/bin/env python3
"""The "Select another number?" question: Enter and Y start a new session on a
fresh work screen, N ends the program with the closing notice, the cursor
shown at row 6 column 1 and exit status 0."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import (BOX, NORMAL, Terminal, expect, expect_colours, expect_equal,  # noqa: E402
                     run)

QUESTION = "Select another number?"


def list_one_word(term, number):
    """Enters a number that spells a single word and lists it on the screen."""
    term.wait_for_text("Please type in the phone number:", timeout=15, row=10)
    term.type(number)
    term.wait_for_text("Send output to", row=13)
    term.type("s")
    return term.wait_for_text(QUESTION, timeout=10)


def check_fresh_work_screen(screen):
    expect_equal(screen.cell(5, 1).char, BOX["top_left"], "work screen frame", screen)
    expect(QUESTION not in screen, "the question is gone", screen)
    expect_equal(screen.text(13, 2, 77), " " * 77, "row 13 is blank again", screen)
    expect_equal(screen.text(10, 38, 8), " " * 8, "no digits yet", screen)


def check_closing_notice(screen):
    expect_equal(screen.text(1, 1, 72),
                 BOX["top_left"] + BOX["horizontal"] * 70 + BOX["top_right"], "box top", screen)
    expect_equal(screen.text(4, 1, 72),
                 BOX["bottom_left"] + BOX["horizontal"] * 70 + BOX["bottom_right"],
                 "box bottom", screen)
    for row in (2, 3):  # no title bar in the closing box
        expect_equal(screen.cell(row, 1).char + screen.cell(row, 72).char,
                     BOX["vertical"] * 2, f"box sides on row {row}", screen)
    expect(screen.text(2, 3).strip() != "" and screen.text(3, 8).strip() != "",
           "two notice lines", screen)
    expect_equal(screen.text(2, 3, 1), " ", "first notice line starts with a blank", screen)
    for row in range(5, 26):
        expect_equal(screen.text(row), " " * 80, f"row {row} blank", screen)
    for row in range(1, 26):
        expect_colours(screen, row, NORMAL, f"colours of row {row}")


def test(binary):
    with Terminal(binary) as term:
        screen = list_one_word(term, "0000000")
        expect(not term.cursor().visible, "cursor hidden at the question", screen)
        term.press("Enter")  # yes
        check_fresh_work_screen(term.wait_for_text("Please type in the phone number:", row=10))

        list_one_word(term, "1111111")
        term.type("Y")  # yes
        check_fresh_work_screen(term.wait_for_text("Please type in the phone number:", row=10))

        list_one_word(term, "0101010")
        term.type("n")  # no: the end
        status = term.exit_status(timeout=10)
        expect_equal(status, 0, "exit status")
        screen = term.settle()
        check_closing_notice(screen)
        cursor = term.cursor()
        expect(cursor.visible, "cursor visible after the end")
        expect_equal((cursor.row, cursor.column), (6, 1), "cursor position after the end")


if __name__ == "__main__":
    run(test)
