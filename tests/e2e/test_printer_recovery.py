#!/usr/bin/env python3
"""The printer recovery screen with the printer redirected to a FIFO, in one
run: no reader yet (not ready): the printer screen under the reverse heading,
every Space without a reader brings it back with a new bell; with a reader
started, Space completes the printout byte for byte. Then the reader goes
away before the next printout (a write fault): the same screen; a new reader
and Space give that printout whole. Last, Esc on the printer screen ends the
program with the closing box and exit status 0."""
import os
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import BOX, Terminal, expect, expect_equal, run, work_directory  # noqa: E402
from listing import (PRINTER_SCREEN, another, at, check_completion, check_error_heading,  # noqa: E402
                     check_rows, display, enter_number, expect_bytes, printout,
                     wait_for_question)



def bells(output):
    return output.read_bytes().count(b"\x07") if output.exists() else 0


class Reader:
    """A cat that reads the FIFO into a file. The FIFO is opened here, for
    reading and writing so that the opening cannot block, and handed over:
    the reader is there before the constructor returns."""

    def __init__(self, fifo, out):
        self.out = out
        fd = os.open(fifo, os.O_RDWR)
        with open(out, "wb") as sink:
            self.process = subprocess.Popen(["cat"], stdin=fd, stdout=sink)
        os.close(fd)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


def wait_for_printer_screen(term, output, bell, what):
    term.wait_for(lambda: bells(output) >= bell, 15, f"{what}: bell {bell}")
    term.wait_for_text(PRINTER_SCREEN[17].strip(), row=17, column=4)
    screen = term.settle(quiet=0.2)
    expect_equal(bells(output), bell, f"{what}: bells so far", screen)
    check_error_heading(screen, what)
    check_rows(screen, PRINTER_SCREEN, what)
    return screen


def retry_to_completion(term, digits, reader, what):
    term.press("Space")
    wait_for_question(term)
    screen = term.settle(quiet=0.2)
    check_completion(screen, digits, "Printing completed.", what,
                     row_10=at(3, f"The phone number selected is {display(digits)}."))
    try:
        term.wait_for(lambda: reader.out.read_bytes() == printout(digits), 10,
                      f"{what}: the whole printout at the reader")
    except AssertionError:
        expect_bytes(reader.out.read_bytes(), printout(digits), f"{what}: the printout")
        raise


def check_closing_box(screen):
    expect_equal(screen.text(1, 1, 72), BOX["top_left"] + BOX["horizontal"] * 70
                 + BOX["top_right"], "closing box top", screen)
    expect_equal(screen.text(4, 1, 72), BOX["bottom_left"] + BOX["horizontal"] * 70
                 + BOX["bottom_right"], "closing box bottom", screen)
    for row in (2, 3):  # no title bar
        expect_equal(screen.cell(row, 1).char + screen.cell(row, 72).char,
                     BOX["vertical"] * 2, f"closing box sides on row {row}", screen)
    for row in range(5, 26):
        expect_equal(screen.text(row), " " * 80, f"row {row} blank after the end", screen)


def test(binary):
    readers = []
    with work_directory("lexiphon-lpt-") as work:
        try:
            fifo = work / "lpt1"
            os.mkfifo(fifo)
            (work / "cwd").mkdir()
            env = {"LEXIPHON_LPT1": str(fifo)}
            with Terminal(binary, cwd=str(work / "cwd"), env=env) as term:
                output = term.record_output()

                # No reader: not ready, and again on every Space until there is one.
                enter_number(term, "5551234", first=True)
                term.type("p")
                wait_for_printer_screen(term, output, 1, "no reader")
                term.press("Space")
                wait_for_printer_screen(term, output, 2, "still no reader")
                readers.append(Reader(fifo, work / "first.out"))
                retry_to_completion(term, "5551234", readers[-1], "reader started")

                # The reader goes away between printouts: the next one fails at once.
                readers[-1].stop()
                another(term)
                enter_number(term, "2345678")
                term.type("p")
                wait_for_printer_screen(term, output, 3, "reader gone")
                readers.append(Reader(fifo, work / "second.out"))
                retry_to_completion(term, "2345678", readers[-1], "new reader")

                # Esc on the printer screen ends the program.
                readers[-1].stop()
                another(term)
                enter_number(term, "1001010")
                term.type("p")
                wait_for_printer_screen(term, output, 4, "reader gone again")
                term.escape()
                term.expect_exit(0, "exit status after Esc")
                screen = term.settle()
                check_closing_box(screen)
                expect(term.cursor().visible, "cursor visible after the end", screen)
        finally:
            for reader in readers:
                reader.stop()


if __name__ == "__main__":
    run(test)
