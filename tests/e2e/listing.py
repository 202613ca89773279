"""What a file or printer listing must produce, computed here from the dial
alone, and the screen checks that the file, printer and recovery tests share.

    from listing import file_listing, printout, enter_number, check_completion

The expected bytes never come from the program: the words are the product of
the letters of each digit, in dial order, six to a line.
"""

from __future__ import annotations

import itertools
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import BOX, NORMAL, REVERSE, expect_colours, expect_equal  # noqa: E402

LETTERS = {"0": "0", "1": "1", "2": "ABC", "3": "DEF", "4": "GHI", "5": "JKL",
           "6": "MNO", "7": "PRS", "8": "TUV", "9": "WXY"}
CRLF = b"\r\n"
QUESTION = "Select another number?"
INSIDE = 77  # columns 2 to 78, between the frame's edges


def display(digits: str) -> str:
    return f"{digits[:3]}-{digits[3:]}"


def words(digits: str) -> list[str]:
    return ["".join(w) for w in itertools.product(*(LETTERS[d] for d in digits))]


def header(digits: str) -> str:
    count = len(words(digits))
    verb, noun = ("is", "word") if count == 1 else ("are", "words")
    return f"Here {verb} the {count} {noun} representing telephone number {display(digits)}:"


def _header_and_words(digits: str) -> bytes:
    out = header(digits).encode("ascii") + CRLF + CRLF
    for n, word in enumerate(words(digits), start=1):
        out += word.encode("ascii") + b"     "
        if n % 6 == 0:
            out += CRLF
    return out


def file_listing(digits: str) -> bytes:
    """The bytes one file listing appends: the last line of words ended, then
    two empty lines."""
    return _header_and_words(digits) + CRLF * 3


def printout(digits: str) -> bytes:
    """The bytes one printer listing sends: the last line of words ended by a
    form feed and one line end."""
    return _header_and_words(digits) + b"\x0c" + CRLF


def expect_bytes(actual: bytes, expected: bytes, what: str) -> None:
    """Fails with the lengths and the first difference, not whole listings."""
    if actual == expected:
        return
    first = next((i for i, (a, b) in enumerate(zip(actual, expected)) if a != b),
                 min(len(actual), len(expected)))
    near = slice(max(0, first - 20), first + 20)
    raise AssertionError(f"{what}: {len(actual)} bytes, expected {len(expected)}; first "
                         f"difference at byte {first}: got {actual[near]!r}, "
                         f"expected {expected[near]!r}")


# Screens.

def frame_row(screen, row: int) -> str:
    """The inside of a work-screen row, columns 2 to 78."""
    return screen.text(row, 2, INSIDE)


def at(column: int, text: str) -> str:
    """A work-screen row's inside holding the text from the column on."""
    return (" " * (column - 2) + text).ljust(INSIDE)


# The disk recovery screen: row 10, then the rows 12 to 17 of each cause that
# the tests bring about ("" where the cause leaves a row blank).
DISK_UNABLE = "Unable to write to disk. . . ."
DISK_WRITE_PROTECT = {
    12: "The disk has a write-protect tab.",
    16: "See if you can remove the tab or replace the disk.",
    17: "Then press <Spacebar> to try again or <Esc> to end the program.",
}
DISK_NAME = {
    12: "You entered an illegal filename or a subdirectory that does not exist.",
    13: "Or perhaps you named an existing file that is marked as 'read only.'",
    16: "",
    17: "Press <Spacebar> to re-enter the file name or <Esc> to end the program.",
}
DISK_FULL = {
    12: "The disk is full or defective.  Try replacing it with another.",
    13: "Please end the program and start again.",
    16: "",
    17: "Press <Esc> to end the program.",
}
DISK_UNIDENTIFIED = {
    12: "We are unable to identify the specific problem.",
    13: "Please end the program and start again.",
    16: "",
    17: "Press <Esc> to end the program.",
}


def disk_screen(cause: dict[int, str]) -> dict[int, str]:
    """The disk recovery screen's rows for check_rows: row 10 and the cause."""
    rows = {10: at(4, DISK_UNABLE)}
    rows.update({row: at(4, text) for row, text in cause.items()})
    return rows


# The printer recovery screen's rows, whatever the printer reports.
PRINTER_SCREEN = {
    10: at(4, "Unable to use the printer. . . ."),
    12: at(4, "The printer is probably off, off-line, or out of paper."),
    16: at(4, "See if you can correct the problem."),
    17: at(4, "Then press <Spacebar> to try again or <Esc> to end the program."),
}


def row_10_after_entry(digits: str) -> str:
    return at(3, "Please type in the phone number:" + "   " + display(digits))


def check_frame(screen, what: str) -> None:
    expect_equal(screen.text(5, 1, 79), BOX["top_left"] + BOX["horizontal"] * 77
                 + BOX["top_right"], f"{what}: frame top", screen)
    expect_equal(screen.text(7, 1, 79), BOX["bar_left"] + BOX["horizontal"] * 77
                 + BOX["bar_right"], f"{what}: title bar on row 7", screen)
    expect_equal(screen.text(19, 1, 79), BOX["bottom_left"] + BOX["horizontal"] * 77
                 + BOX["bottom_right"], f"{what}: frame bottom", screen)
    for row in range(6, 19):
        if row != 7:
            expect_equal(screen.cell(row, 1).char + screen.cell(row, 79).char,
                         BOX["vertical"] * 2, f"{what}: frame edges on row {row}", screen)


def check_rows(screen, expected: dict[int, str], what: str) -> None:
    """Rows 8 to 18 of the work screen hold exactly the given insides (blank
    where none is given), all in normal colours."""
    check_frame(screen, what)
    for row in range(8, 19):
        expect_equal(frame_row(screen, row), expected.get(row, " " * INSIDE),
                     f"{what}: row {row}", screen)
        expect_colours(screen, row, NORMAL, f"{what}: colours of row {row}", 2, 78)


def check_title_row(screen, what: str) -> None:
    expect_equal(frame_row(screen, 6), at(30, "L  E  X  I  P  H  O  N"), f"{what}: title",
                 screen)


def check_error_heading(screen, what: str) -> None:
    """Row 6: columns 30 to 54 blank but for the reverse heading in 32 to 47,
    the rest of the row and the title bar below it as on the work screen."""
    heading = " E  R  R  O  R :"
    expect_equal(frame_row(screen, 6), at(32, heading), f"{what}: error heading row", screen)
    for first, last, colours in ((2, 31, NORMAL), (32, 47, REVERSE), (48, 78, NORMAL)):
        expect_colours(screen, 6, colours, f"{what}: colours of row 6", first, last)
    check_frame(screen, what)


def enter_number(term, digits: str, first: bool = False):
    """Types the number on a fresh work screen and waits for the menu."""
    term.wait_for_text("Please type in the phone number:", timeout=15 if first else 10, row=10)
    term.type(digits)
    return term.wait_for_text("Send output to", row=13, column=3)


def check_completion(screen, digits: str, message: str, what: str,
                     row_10: str | None = None) -> None:
    """The work screen after a file or printer listing: the message on row 13,
    the question on row 17, nothing else but row 10."""
    check_title_row(screen, what)
    check_rows(screen, {10: row_10 or row_10_after_entry(digits),
                        13: at(3, message), 17: at(3, QUESTION)}, what)


def wait_for_question(term, timeout: float = 30):
    return term.wait_for_text(QUESTION, timeout=timeout, row=17, column=3)


def another(term) -> None:
    """Answers yes to the question and waits for the fresh work screen."""
    term.type("y")
    term.wait_until(lambda s: QUESTION not in s.text(17)
                    and "Please type in the phone number:" in s.text(10), 10,
                    "a fresh work screen")
