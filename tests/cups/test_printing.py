#!/usr/bin/env python3
"""Printing through CUPS, end to end in tmux: with no LEXIPHON_LPT1 the
printer is the server's default destination; a printout of 9 words and one
of 2187 words reach it as two jobs, each byte for byte the printout, with
"Printing completed." on the work screen. The log gives the time from the P
key to "Printing completed." for the 2187 words.

    test_printing.py path/to/lexiphon
"""
from __future__ import annotations

import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "e2e"))
from harness import Terminal, expect_equal, run  # noqa: E402
from listing import (another, check_completion, enter_number, expect_bytes,  # noqa: E402
                     printout, wait_for_question)
from private_cups import PrivateCups, skip_unless_cupsd  # noqa: E402


def print_number(term, digits: str, first: bool = False) -> float:
    """Prints the number; the seconds from the P key to the completion."""
    enter_number(term, digits, first=first)
    pressed = time.monotonic()
    term.type("p")
    term.wait_for_text("Printing completed.", timeout=30, row=13, column=3)
    completed = time.monotonic()
    wait_for_question(term)
    check_completion(term.settle(quiet=0.2), digits, "Printing completed.", digits)
    return completed - pressed


def test(binary: str) -> None:
    skip_unless_cupsd()
    with PrivateCups() as cups:
        cups.add_queue("office", default=True)
        # The removal first: the harness hands the settings to env(1) in order.
        env = {"LEXIPHON_LPT1": None, **cups.env}
        with Terminal(binary, env=env) as term:
            print_number(term, "1001023", first=True)
            jobs = cups.wait_for_jobs("office", 1)
            expect_bytes(jobs[0], printout("1001023"), "the printout of 9 words")

            another(term)
            seconds = print_number(term, "2345678")
            jobs = cups.wait_for_jobs("office", 2)
            expect_bytes(jobs[1], printout("2345678"), "the printout of 2187 words")
            print(f"2187 words: {seconds * 1000:.0f} ms from the P key to 'Printing completed.' "
                  "(as tmux shows it)")

            term.type("n")
            expect_equal(term.exit_status(timeout=10), 0, "exit status")
        time.sleep(0.3)
        expect_equal(len(cups.jobs("office")), 2, "jobs printed: one per printout")
        expect_equal(cups.pending_jobs("office"), [], "jobs left in the queue")


if __name__ == "__main__":
    run(test)
