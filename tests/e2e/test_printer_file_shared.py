#!/usr/bin/env python3
"""Two programs, each in a pane of its own, printing to one file
(LEXIPHON_LPT1 the same regular file in both). The first prints slowly (strace
holds each of its writes back 20 ms), so its printout is still going in when
the second begins: the second finds the file locked and shows the printer
recovery screen (not ready) instead of mixing its bytes into the first
printout. Once the first says "Printing completed.", Space on the second
completes its printout. The file holds the two printouts whole, one after
the other."""
import shutil
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import Terminal, expect, run, under_strace, work_directory  # noqa: E402
from listing import (PRINTER_SCREEN, at, check_completion, check_error_heading, check_rows,  # noqa: E402
                     enter_number, expect_bytes, printout, wait_for_question)

COMPLETED = "Printing completed."
SLOW, FAST = "1001023", "1001010"


def slowed(binary: str, directory: Path) -> str:
    """The program with each write held back 20 ms: a printout of 177 bytes
    takes seconds."""
    return under_strace(binary, directory, "-e", "trace=write,pwrite64",
                        "-e", "inject=write,pwrite64:delay_exit=20000")


def test(binary):
    if shutil.which("strace") is None:
        print("SKIP: strace is not installed")
        sys.exit(77)
    with work_directory("lexiphon-shared-prn-") as work:
        paper = work / "shared.prn"
        env = {"LEXIPHON_LPT1": str(paper)}
        with Terminal(slowed(binary, work), env=env) as first, Terminal(binary, env=env) as second:
            enter_number(first, SLOW, first=True)
            enter_number(second, FAST, first=True)
            first.type("p")
            first.wait_for(lambda: paper.exists() and paper.stat().st_size > 0, 10,
                           "the first printout under way")
            expect(paper.stat().st_size < len(printout(SLOW)), "the first printout is still going in")

            second.type("p")
            screen = second.wait_until(
                lambda s: "Unable to use the printer" in s.text(10) or COMPLETED in s.text(13),
                10, "the second program's answer")
            expect(paper.stat().st_size < len(printout(SLOW)),
                   "the first printout was still going in when the second answered", screen)
            check_error_heading(screen, "the file is held")
            check_rows(screen, PRINTER_SCREEN, "the file is held")

            wait_for_question(first)
            check_completion(first.settle(quiet=0.2), SLOW, COMPLETED, "the first program")
            second.press("Space")
            wait_for_question(second)
            check_completion(second.settle(quiet=0.2), FAST, COMPLETED, "the second program",
                             row_10=at(3, f"The phone number selected is {FAST[:3]}-{FAST[3:]}."))
            expect_bytes(paper.read_bytes(), printout(SLOW) + printout(FAST), "the shared file")


if __name__ == "__main__":
    run(test)
