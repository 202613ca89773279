#!/usr/bin/env python3
"""A list file, or a printer redirected to a file, that is the program's own
standard output or error output (`lexiphon >> 555-1234.LST`): the screen and
the listing would go into one file, the listing hidden in the frames. Such a
file is in use: the disk screen shows the write-protect lines (70), the
printer screen its one text (24), nothing of the listing reaches the file,
and Esc ends the program."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import (Terminal, expect, expect_equal, redirected, run, side_by_side,  # noqa: E402
                     work_directory)
from listing import DISK_WRITE_PROTECT, PRINTER_SCREEN, check_rows, disk_screen  # noqa: E402

HEADER = b"Here are the 729 words"
WRITE_PROTECT = disk_screen(DISK_WRITE_PROTECT)


def screen_into_list_file(binary: str, folder: Path) -> None:
    """Standard output into the list file: the screen is in the file."""
    with Terminal(redirected(binary, folder, ">> 555-1234.LST")) as term:
        listed = term.dir / "555-1234.LST"
        term.type("5551234d")
        term.wait_for(lambda: b"file name  (<Enter>" in listed.read_bytes(), 15, "the name question")
        term.press("Enter")
        term.wait_for(lambda: b"write-protect" in listed.read_bytes(), 10, "the disk screen")
        term.escape()
        term.expect_exit(0)
        expect(HEADER not in listed.read_bytes(), "the listing went into the program's own output")


def errors_into_list_file(binary: str, folder: Path) -> None:
    """Error output into the list file: the disk screen is on the terminal."""
    with Terminal(redirected(binary, folder, "2>> 555-1234.LST")) as term:
        term.type("5551234d")
        term.wait_for_text("Select a file name")
        term.press("Enter")
        term.wait_for_text(WRITE_PROTECT[17].strip(), row=17, column=4)
        check_rows(term.settle(quiet=0.2), WRITE_PROTECT, "list file as error output")
        term.escape()
        term.expect_exit(0)
        expect_equal((term.dir / "555-1234.LST").read_bytes(), b"", "the list file")


def errors_into_printer_file(binary: str, folder: Path) -> None:
    """Error output into the printer's file: the printer screen."""
    with Terminal(redirected(binary, folder, "2>> OUT.PRN"), env={"LEXIPHON_LPT1": "OUT.PRN"}) as term:
        term.type("5551234p")
        term.wait_for_text(PRINTER_SCREEN[17].strip(), row=17, column=4)
        check_rows(term.settle(quiet=0.2), PRINTER_SCREEN, "printer file as error output")
        term.escape()
        term.expect_exit(0)
        expect_equal((term.dir / "OUT.PRN").read_bytes(), b"", "the printer's file")


def in_own_folder(binary: str, case) -> None:
    """The case with its wrapper in a folder of its own: the wrappers of
    cases side by side bear the same name."""
    with work_directory("lexiphon-own-output-") as folder:
        case(binary, folder)


def test(binary):
    side_by_side((case.__name__, lambda case=case: in_own_folder(binary, case))
                 for case in (screen_into_list_file, errors_into_list_file,
                              errors_into_printer_file))


if __name__ == "__main__":
    run(test)
