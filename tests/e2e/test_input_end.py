#!/usr/bin/env python3
"""Keys from a pipe that ends at each kind of wait: the title pause, the
number entry, the menu, the file-name entry, a stop of the screen listing,
the question, and the disk recovery screen (after a missing directory, and
after a failed write with the list file open).

Each time the program ends through the fatal report of the ended input, on
the row below the cursor of that wait: "Input past end of file in line 0 of
module LEXIPHON at address 0000:0001" from column 1, and nothing asks for a
key (the keyboard is no terminal). The exit status is 0, the list file holds
everything produced up to that point, and the whole run (five seconds of
title pause included) uses less than 0.1 s of processor time: the program
never spins on the closed input."""
from __future__ import annotations

import re
import sys
from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable, Optional

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import Terminal, expect, expect_equal, run, side_by_side  # noqa: E402
from listing import (DISK_NAME, QUESTION, at, expect_bytes, file_listing,  # noqa: E402
                     frame_row, words)
from test_signals import UNIDENTIFIED, ListFifo, break_off  # noqa: E402

REPORT = "Input past end of file in line 0 of module LEXIPHON at address 0000:0001"
CPU_LIMIT = 0.1
PROMPT = at(3, "Please type in the phone number:")
NAME_PROMPT = "Select a file name  (<Enter> = 555-1234.LST):  "
NAME_CAUSE = at(4, DISK_NAME[12])


@dataclass
class Case:
    name: str
    keys: bytes
    report_row: int          # the cursor's row at the wait, plus one
    rows: dict[int, str]     # rows of the last screen (their inside, columns 2 to 78)
    files: dict[str, bytes] = field(default_factory=dict)  # the directory afterwards
    fifo: bool = False       # the list file is a FIFO whose reader goes away
    check: Optional[Callable] = None


def number_row(digits: str) -> str:
    return at(3, "Please type in the phone number:   " + digits)


CASES = [
    # The pause reads no key; the number entry is the first wait that does.
    Case("title pause", b"", 12, {10: PROMPT}),
    # The hyphen is written with a line end: the cursor waits on row 11.
    Case("number entry", b"555", 12, {10: number_row("555-")}),
    Case("menu", b"5551234", 15,
         {13: at(3, "Send output to   Screen    Disk    Printer")}),
    Case("file-name entry", b"5551234dli", 14, {13: at(3, NAME_PROMPT + "li")}),
    Case("question", b"5551234d\r", 19,
         {13: at(3, "Disk write completed."), 17: at(3, QUESTION)},
         files={"555-1234.LST": file_listing("5551234")}),
    Case("recovery screen", b"5551234dnodir\\x.lst\r", 19, {12: NAME_CAUSE}),
    Case("recovery screen, list file open", b"5552345dlist.lst\r", 19, {12: UNIDENTIFIED},
         fifo=True),
]


def screen_stop(screen) -> None:
    """The first 132 words end on row 20 (the header has scrolled away), the
    stop line stands on row 21, and the report two rows below it."""
    lines = [words("5551234")[n:n + 6] for n in range(0, 132, 6)]
    for row, line in enumerate(lines[-20:], start=1):
        expect_equal(screen.text(row), "".join(w + "     " for w in line).ljust(80),
                     f"row {row} of the first screen", screen)
    expect_equal(screen.text(21), ("  -- Press a key to continue --" + " " * 20
                                   + "Screen 1 of 6 ").ljust(80), "the stop line", screen)


CASES.insert(4, Case("screen-listing stop", b"5551234s", 23, {}, check=screen_stop))


def cpu_of_run(term: Terminal) -> float:
    """User and system time of the pane shell's children (the program and
    the cat that feeds it), from the shell's `times`."""
    path = term.dir / "times.txt"
    term.wait_for(lambda: path.exists() and len(path.read_text().splitlines()) >= 2, 5,
                  "the shell's times")
    children = path.read_text().splitlines()[1]
    seconds = [int(m) * 60 + float(s) for m, s in re.findall(r"(\d+)m([\d.]+)s", children)]
    expect_equal(len(seconds), 2, f"user and system time in {children!r}")
    return sum(seconds)


def one(term: Terminal, case: Case, fifo: Optional[ListFifo]) -> float:
    if fifo is not None:
        term.wait_for(lambda: fifo.queued() >= fifo.capacity, 15, "the pipe filled")
        break_off(term, fifo, term.program_pid())
    status = term.exit_status(timeout=20)
    expect_equal(status, 0, f"{case.name}: exit status")
    screen = term.settle(quiet=0.2)
    expect_equal(screen.find(REPORT), (case.report_row, 1), f"{case.name}: where the report "
                 "stands", screen)
    for row, inside in case.rows.items():
        expect_equal(frame_row(screen, row), inside, f"{case.name}: row {row}", screen)
    if case.check:
        case.check(screen)
    expect("Hit any key" not in screen, f"{case.name}: no key asked for from a pipe", screen)
    expect(term.cursor().visible, f"{case.name}: cursor visible after the end", screen)
    names = sorted(p.name for p in term.dir.iterdir()
                   if p.name not in ("stdin", "rc", "times.txt"))
    if fifo is not None:
        names.remove(fifo.path.name)
        expect_bytes(bytes(fifo.data), file_listing("5552345")[:fifo.capacity],
                     f"{case.name}: what the list file received")
    expect_equal(names, sorted(case.files), f"{case.name}: files made")
    for name, content in case.files.items():
        expect_bytes((term.dir / name).read_bytes(), content, f"{case.name}: {name}")
    used = cpu_of_run(term)
    expect(used < CPU_LIMIT, f"{case.name}: the run used {used:.3f}s of processor time")
    return used


def test(binary):
    terms = [Terminal(binary, stdin=case.keys, after="times > times.txt") for case in CASES]

    def run_case(term, case):
        fifo = ListFifo(term.dir) if case.fifo else None
        try:
            with term:
                return f"{case.name}: {one(term, case, fifo):.2f}s of processor time"
        finally:
            if fifo is not None:
                fifo.close()

    results = side_by_side((case.name, lambda term=term, case=case: run_case(term, case))
                           for term, case in zip(terms, CASES))
    for line in results:
        print(line)


if __name__ == "__main__":
    run(test)
