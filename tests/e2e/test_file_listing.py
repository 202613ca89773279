#!/usr/bin/env python3
"""File listings in one run: Enter takes 555-1234.LST and the file holds the
exact listing; the same file twice holds two listings one after the other; a
name typed in lower case makes a file in capitals; an existing file whose name
differs only in case is appended to, not doubled. Row 13 shows the prompt with
the entry and the visible cursor at column 50, then "Disk write completed.",
and the question stands on row 17."""
import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import Terminal, expect, expect_equal, run, work_directory  # noqa: E402
from listing import (another, at, check_completion, check_rows, check_title_row,  # noqa: E402
                     enter_number, expect_bytes, file_listing, row_10_after_entry,
                     wait_for_question)

COMPLETED = "Disk write completed."


def prompt(digits):
    return f"Select a file name  (<Enter> = {digits[:3]}-{digits[3:]}.LST):  "


def ask_for_name(term, digits):
    """Chooses D and checks the prompt and the cursor waiting at column 50."""
    term.type("d")
    screen = term.wait_for_text(prompt(digits), row=13, column=3)
    expect_equal(len(prompt(digits)), 47, "prompt length")
    check_title_row(screen, "prompt")
    check_rows(screen, {10: row_10_after_entry(digits), 13: at(3, prompt(digits))}, "prompt")
    cursor = term.cursor()
    expect(cursor.visible, "cursor visible in the name entry", screen)
    expect_equal((cursor.row, cursor.column), (13, 50), "cursor at the start of the entry",
                 screen)


def type_name(term, digits, name):
    term.type(name)
    screen = term.wait_for_text(prompt(digits) + name, row=13, column=3)
    cursor = term.cursor()
    expect(cursor.visible, "cursor visible while typing", screen)
    expect_equal((cursor.row, cursor.column), (13, 50 + len(name)), "cursor behind the entry",
                 screen)


def finish(term, digits, what):
    term.press("Enter")
    screen = wait_for_question(term)
    screen = term.settle(quiet=0.2)
    check_completion(screen, digits, COMPLETED, what)
    expect(not term.cursor().visible, f"{what}: cursor hidden at the question", screen)


def entries(directory):
    return sorted(os.listdir(directory))


def test(binary):
    with work_directory("lexiphon-files-") as work:
        old = b"An earlier list\r\n\r\n"
        (work / "demo.lst").write_bytes(old)
        with Terminal(binary, cwd=str(work)) as term:
            # Enter takes the default name made from the number.
            enter_number(term, "5551234", first=True)
            ask_for_name(term, "5551234")
            finish(term, "5551234", "default name")
            one = file_listing("5551234")
            expect_bytes((work / "555-1234.LST").read_bytes(), one, "555-1234.LST")
            expect_equal(entries(work), ["555-1234.LST", "demo.lst"], "files after one listing")

            # The same number to the same file again: appended behind the first.
            another(term)
            enter_number(term, "5551234")
            ask_for_name(term, "5551234")
            finish(term, "5551234", "second listing to the same file")
            expect_bytes((work / "555-1234.LST").read_bytes(), one + one,
                         "555-1234.LST after two listings")

            # A name typed in lower case names the file in capitals.
            another(term)
            enter_number(term, "1001023")
            ask_for_name(term, "1001023")
            type_name(term, "1001023", "list.txt")
            finish(term, "1001023", "lower-case name")
            expect_equal(entries(work), ["555-1234.LST", "LIST.TXT", "demo.lst"],
                         "files after list.txt")
            expect_bytes((work / "LIST.TXT").read_bytes(), file_listing("1001023"), "LIST.TXT")

            # An existing file in other case takes the list: no second file.
            another(term)
            enter_number(term, "2345678")
            ask_for_name(term, "2345678")
            type_name(term, "2345678", "DEMO.LST")
            finish(term, "2345678", "existing file in lower case")
            expect_equal(entries(work), ["555-1234.LST", "LIST.TXT", "demo.lst"],
                         "files after DEMO.LST")
            expect_bytes((work / "demo.lst").read_bytes(), old + file_listing("2345678"),
                         "demo.lst appended to")

            term.type("n")
            term.expect_exit(0)


if __name__ == "__main__":
    run(test)
