#!/usr/bin/env python3
"""File names with letters outside ASCII, typed in a UTF-8 terminal: they
reach the disk in UTF-8 and find existing names whatever their case.
café.lst with café.lst present appends to it (no second file, no file named
with the code page's byte for é); müll\\x.lst with a directory Müll present
creates X.LST in it. The message shows the names as typed, with the ASCII
letters in capitals."""
import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import Terminal, expect_equal, run, work_directory  # noqa: E402
from listing import (another, check_completion, enter_number, expect_bytes,  # noqa: E402
                     file_listing, wait_for_question)

DIGITS = "1001010"


def list_to(term, name, what):
    term.type("d")
    term.wait_for_text("Select a file name", row=13, column=3)
    term.type(name)
    term.wait_for_text(name, row=13)
    term.press("Enter")
    wait_for_question(term)
    check_completion(term.settle(quiet=0.2), DIGITS, "Disk write completed.", what)


def test(binary):
    with work_directory("lexiphon-names-") as work:
        old = b"An earlier list\r\n\r\n"
        (work / "café.lst").write_bytes(old)
        (work / "Müll").mkdir()
        with Terminal(binary, cwd=str(work), env={"LC_ALL": "C.UTF-8"}) as term:
            enter_number(term, DIGITS, first=True)
            list_to(term, "café.lst", "café.lst")
            expect_equal(sorted(os.listdir(work)), sorted(["café.lst", "Müll"]),
                         "the files after café.lst")
            expect_bytes((work / "café.lst").read_bytes(), old + file_listing(DIGITS),
                         "café.lst appended to")

            another(term)
            enter_number(term, DIGITS)
            list_to(term, "müll\\x.lst", "müll\\x.lst")
            expect_equal(os.listdir(work / "Müll"), ["X.LST"], "the files in Müll")
            expect_bytes((work / "Müll" / "X.LST").read_bytes(), file_listing(DIGITS), "X.LST")
            term.type("n")
            term.expect_exit(0)


if __name__ == "__main__":
    run(test)
