#!/usr/bin/env python3
"""The printer recovery screen with a CUPS queue, end to end in tmux, with
LEXIPHON_LPT1=cups:office:

- the queue disabled (cupsdisable): the printer screen; cupsenable and Space
  give one whole printout;
- the printer out of paper (the backend reports media-empty-error and stops
  the queue): the printer screen; paper in, the queue enabled, and Space give
  one whole printout;
- cups:NOPE, a queue that does not exist: the printer screen on every Space,
  no job anywhere; Esc ends the program with exit status 0.

The screen is the same for every cause; test_causes.py shows their numbers.

    test_queue_recovery.py path/to/lexiphon
"""
from __future__ import annotations

import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "e2e"))
from harness import Terminal, expect_equal, run  # noqa: E402
from listing import (PRINTER_SCREEN, another, at, check_completion, check_error_heading,  # noqa: E402
                     check_rows, display, enter_number, expect_bytes, printout,
                     wait_for_question)
from private_cups import PrivateCups, skip_unless_cupsd  # noqa: E402



def wait_for_printer_screen(term, what: str) -> None:
    term.wait_for_text(PRINTER_SCREEN[10].strip(), timeout=20, row=10, column=4)
    screen = term.settle(quiet=0.2)
    check_error_heading(screen, what)
    check_rows(screen, PRINTER_SCREEN, what)


def retry_to_completion(term, digits: str, what: str) -> None:
    term.press("Space")
    wait_for_question(term)
    check_completion(term.settle(quiet=0.2), digits, "Printing completed.", what,
                     row_10=at(3, f"The phone number selected is {display(digits)}."))


def expect_jobs(cups, queue: str, expected: list, what: str) -> None:
    cups.wait_for_jobs(queue, len(expected))
    time.sleep(0.3)  # and no more
    jobs = cups.jobs(queue)
    expect_equal(len(jobs), len(expected), f"{what}: jobs printed")
    for number, (job, want) in enumerate(zip(jobs, expected), start=1):
        expect_bytes(job, want, f"{what}: job {number}")


def test(binary: str) -> None:
    skip_unless_cupsd()
    with PrivateCups() as cups:
        cups.add_queue("office")
        with Terminal(binary, env={**cups.env, "LEXIPHON_LPT1": "cups:office"}) as term:
            # A disabled queue.
            cups.disable("office")
            enter_number(term, "2345678", first=True)
            term.type("p")
            wait_for_printer_screen(term, "queue disabled")
            cups.enable("office")
            retry_to_completion(term, "2345678", "after cupsenable")
            expect_jobs(cups, "office", [printout("2345678")], "after cupsenable")

            # Out of paper: someone's job finds the tray empty and stops the queue.
            cups.report_media_empty("office")
            someone = b"someone else's job\r\n"
            cups.submit("office", someone)
            cups.wait_for_state("office", "Out of paper")
            another(term)
            enter_number(term, "1001023")
            term.type("p")
            wait_for_printer_screen(term, "out of paper")
            cups.report_media_empty("office", False)
            cups.enable("office")
            # The job that met the empty tray comes out first.
            cups.wait_for_jobs("office", 2)
            retry_to_completion(term, "1001023", "after paper is in")
            expect_jobs(cups, "office", [printout("2345678"), someone, printout("1001023")],
                        "after paper is in")
            term.type("n")
            expect_equal(term.exit_status(timeout=10), 0, "exit status")
        expect_equal(cups.pending_jobs("office"), [], "jobs left in the queue")

        # A queue that does not exist.
        with Terminal(binary, env={**cups.env, "LEXIPHON_LPT1": "cups:NOPE"}) as term:
            output = term.record_output()
            enter_number(term, "5551234", first=True)
            term.type("p")
            wait_for_printer_screen(term, "cups:NOPE")
            term.press("Space")
            # The screen comes back at once, with a new bell.
            term.wait_for(lambda: output.read_bytes().count(b"\x07") == 2, 10, "the second bell")
            wait_for_printer_screen(term, "cups:NOPE again")
            term.escape()
            expect_equal(term.exit_status(timeout=10), 0, "exit status after Esc")
        expect_equal(len(cups.jobs("office")), 3, "no job from cups:NOPE")


if __name__ == "__main__":
    run(test)
