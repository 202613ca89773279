#!/usr/bin/env python3
"""A closing that keeps failing (strace makes every fdatasync fail with EIO):
the file listing shows the disk recovery screen; Esc ends the program, whose
own closing of the file fails once more, and the one-line report of it
stands once on the screen, not once for each attempt. Exit status 0."""
import shutil
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import Terminal, expect_equal, run, under_strace, work_directory  # noqa: E402
from listing import enter_number  # noqa: E402

REPORT = "Device I/O error in line 0 of module LEXIPHON at address 0001:0009"


def failing_sync(binary: str, directory: Path) -> str:
    """The program with every fdatasync failing with EIO."""
    return under_strace(binary, directory, "-e", "trace=fdatasync",
                        "-e", "inject=fdatasync:error=EIO")


def test(binary):
    if shutil.which("strace") is None:
        print("SKIP: strace is not installed")
        sys.exit(77)
    with work_directory("lexiphon-report-") as work, \
            Terminal(failing_sync(binary, work), cwd=str(work)) as term:
        enter_number(term, "1001010", first=True)
        term.type("d")
        term.wait_for_text("Select a file name", row=13, column=3)
        term.press("Enter")
        term.wait_for_text("<Esc> to end the program", row=17)
        term.escape()
        screen = term.wait_for_text("Hit any key to return to system")
        screen = term.settle(quiet=0.3)
        reports = [row for row in range(1, 26) if "in line 0 of module" in screen.text(row)]
        expect_equal(len(reports), 1, "report lines", screen)
        expect_equal(screen.text(reports[0]).rstrip(), REPORT, "the report", screen)
        time.sleep(0.6)  # keys typed within half a second of the prompt are dropped
        term.type("x")
        term.expect_exit(0)


if __name__ == "__main__":
    run(test)
