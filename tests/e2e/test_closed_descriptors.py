#!/usr/bin/env python3
"""The program started with one of its standard descriptors closed, as
`lexiphon 0<&-`, `1>&-` or `2>&-` start it.

Each closed one is made /dev/null before anything else is opened, so that
no pipe of the program's own, list file or printer can take its number:
with the keyboard closed the program ends through the fatal report of the
ended input (exit status 0), as with </dev/null; with the screen closed it
refuses to start, saying so on its error output (exit status 1); with the
error output closed a disk listing goes into its file byte for byte."""
import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import (Terminal, expect, expect_equal, redirected, run, side_by_side,  # noqa: E402
                     work_directory)
from listing import expect_bytes, file_listing  # noqa: E402

REPORT = "Input past end of file in line 0 of module LEXIPHON at address 0000:0001"
REFUSAL = "lexiphon: standard output is closed: there is no screen to write to"


def standard_descriptors(pid: int) -> list[str]:
    return [os.readlink(f"/proc/{pid}/fd/{n}") for n in range(3)]


def keyboard_closed(binary: str, folder: Path) -> None:
    with Terminal(redirected(binary, folder, "0<&-")) as term:
        term.wait_for_title()
        expect_equal(standard_descriptors(term.program_pid())[0], "/dev/null",
                     "descriptor 0 with the keyboard closed")
        expect_equal(term.exit_status(timeout=15), 0, "exit status with the keyboard closed")
        screen = term.settle(quiet=0.2)
        expect(REPORT in screen, "the fatal report of the ended input", screen)


def screen_closed(binary: str, folder: Path) -> None:
    with Terminal(redirected(binary, folder, "1>&-")) as term:
        expect_equal(term.exit_status(timeout=5), 1, "exit status with the screen closed")
        screen = term.settle(quiet=0.2)
        expect_equal(screen.text(1).rstrip(), REFUSAL, "the refusal on the error output", screen)


def error_output_closed(binary: str, folder: Path) -> None:
    with Terminal(redirected(binary, folder, "2>&-")) as term:
        term.wait_for_title()
        expect_equal(standard_descriptors(term.program_pid())[2], "/dev/null",
                     "descriptor 2 with the error output closed")
        term.type("5551234d")
        term.wait_for_text("Select a file name")
        term.press("Enter")
        term.wait_for_text("Disk write completed.")
        expect_bytes((term.dir / "555-1234.LST").read_bytes(), file_listing("5551234"),
                     "the list file with the error output closed")


def in_own_folder(binary: str, case) -> None:
    """The case with its wrapper in a folder of its own: the wrappers of
    cases side by side bear the same name."""
    with work_directory("lexiphon-closed-") as folder:
        case(binary, folder)


def test(binary):
    side_by_side((case.__name__, lambda case=case: in_own_folder(binary, case))
                 for case in (keyboard_closed, screen_closed, error_output_closed))


if __name__ == "__main__":
    run(test)
