#!/usr/bin/env python3
"""Printer listings with the printer redirected to a file (LEXIPHON_LPT1):
the printout of 555-1234 byte for byte, ended by a form feed and one line end,
"Printing completed." on row 13 and the question on row 17; a second printout
in the same run, of the single word of 100-1010, follows the first."""
import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import Terminal, expect, expect_equal, run, work_directory  # noqa: E402
from listing import (another, check_completion, enter_number, expect_bytes, printout,  # noqa: E402
                     wait_for_question)

COMPLETED = "Printing completed."


def print_number(term, digits, what, first=False):
    enter_number(term, digits, first=first)
    term.type("p")
    wait_for_question(term)
    screen = term.settle(quiet=0.2)
    check_completion(screen, digits, COMPLETED, what)
    expect(not term.cursor().visible, f"{what}: cursor hidden at the question", screen)


def test(binary):
    with work_directory("lexiphon-printer-") as work:
        (work / "cwd").mkdir()
        paper = work / "printer.out"
        with Terminal(binary, cwd=str(work / "cwd"), env={"LEXIPHON_LPT1": str(paper)}) as term:
            print_number(term, "5551234", "printout of 555-1234", first=True)
            expect_bytes(paper.read_bytes(), printout("5551234"), "the printout of 555-1234")

            another(term)
            print_number(term, "1001010", "printout of 100-1010")
            expect_bytes(paper.read_bytes(), printout("5551234") + printout("1001010"),
                         "two printouts")
            expect_equal(os.listdir(work / "cwd"), [], "no file in the working directory")

            term.type("n")
            term.expect_exit(0)


if __name__ == "__main__":
    run(test)
