#!/usr/bin/env python3
"""A file name that ends exactly in column 80 lies on one row: after the
number 100-1023 and D, 31 characters fill columns 50 to 80 of row 13 and the
cursor waits on column 80. The comma makes Enter reject the entry: row 14
keeps the frame, "Redo from start" stands on row 15 from column 1 and the new
entry waits at row 16, column 1. A name typed there then takes the listing."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import BOX, Terminal, expect, expect_equal, run  # noqa: E402
from listing import QUESTION, enter_number, expect_bytes, file_listing  # noqa: E402

PROMPT = "Select a file name  (<Enter> = 100-1023.LST):  "
TYPED = "abcdefghijklmnopqrstuvwxyz,1234"
FRAME_ROW = BOX["vertical"] + " " * 77 + BOX["vertical"] + " "


def check_cursor(term, row, column, what, screen):
    cursor = term.cursor()
    expect(cursor.visible, f"{what}: cursor visible", screen)
    expect_equal((cursor.row, cursor.column), (row, column), f"{what}: cursor", screen)


def test(binary):
    with Terminal(binary) as term:
        enter_number(term, "1001023", first=True)
        term.type("d")
        term.wait_for_text(PROMPT, row=13, column=3)
        term.type(TYPED)
        screen = term.wait_for_text(PROMPT + TYPED, row=13, column=3)
        expect_equal(len(PROMPT + TYPED), 78, "prompt and entry fill columns 3 to 80")
        expect_equal(screen.text(14), FRAME_ROW, "row 14 before Enter", screen)
        check_cursor(term, 13, 80, "entry ending in column 80", screen)

        term.press("Enter")
        screen = term.wait_for_text("Redo from start", row=15, column=1)
        screen = term.settle(quiet=0.2)
        expected = {
            13: BOX["vertical"] + " " + PROMPT + TYPED,
            14: FRAME_ROW,
            15: "Redo from start".ljust(78) + BOX["vertical"] + " ",
            16: FRAME_ROW,
            17: FRAME_ROW,
        }
        for row, text in expected.items():
            expect_equal(screen.text(row), text, f"row {row} after the rejection", screen)
        check_cursor(term, 16, 1, "the new entry", screen)

        term.type("row16.lst")
        screen = term.wait_for_text("row16.lst", row=16, column=1)
        check_cursor(term, 16, 10, "typing the new entry", screen)
        term.press("Enter")
        term.wait_for_text(QUESTION, timeout=30)
        expect_bytes((term.cwd / "ROW16.LST").read_bytes(), file_listing("1001023"),
                     "ROW16.LST")
        term.type("n")
        expect_equal(term.exit_status(timeout=10), 0, "exit status")


if __name__ == "__main__":
    run(test)
