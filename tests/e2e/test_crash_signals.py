#!/usr/bin/env python3
"""A crash signal gives the terminal back before the program dies by it (echo
and icanon on, cursor visible, wrapping on); a stop and continue from outside
leave the program working on a redrawn screen."""
import os
import signal
import sys
import threading
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import (RECORD_MODES, Terminal, expect, expect_equal,  # noqa: E402
                     expect_modes_restored, run)


def crash(binary, number, failures):
    try:
        with Terminal(binary, after=RECORD_MODES) as term:
            term.wait_for_text("Please type in the phone number:", timeout=15, row=10)
            os.kill(term.program_pid(), number)
            expect_equal(term.exit_status(timeout=10), 128 + number, f"exit status of {number}")
            expect_modes_restored(term, f"after {number}",
                                  modes=("echo", "icanon", "isig", "icrnl"))
            expect(term.cursor().visible, f"cursor visible after {number}")
    except AssertionError as failure:
        failures.append(failure)


def stop_and_continue(binary, failures):
    try:
        with Terminal(binary) as term:
            term.wait_for_text("Please type in the phone number:", timeout=15, row=10)
            before = term.settle()
            pid = term.program_pid()
            os.kill(pid, signal.SIGTSTP)
            os.kill(pid, signal.SIGCONT)
            after = term.settle(quiet=0.5)
            expect(after == before, "the same screen after a stop and continue", after)
            expect(not term.cursor().visible, "cursor hidden again")
            term.type("5551234")
            screen = term.wait_for_text("Send output to", timeout=5, row=13)
            expect_equal(screen.text(10, 38, 8), "555-1234", "keys still read", screen)
            term.type("n")
            expect_equal(term.exit_status(timeout=10), None, "a menu key other than s, d, p waits")
    except AssertionError as failure:
        failures.append(failure)


def test(binary):
    failures = []
    cases = [threading.Thread(target=crash, args=(binary, number, failures))
             for number in (signal.SIGSEGV, signal.SIGABRT, signal.SIGBUS, signal.SIGFPE)]
    cases.append(threading.Thread(target=stop_and_continue, args=(binary, failures)))
    for case in cases:
        case.start()
    for case in cases:
        case.join()
    if failures:
        raise failures[0]


if __name__ == "__main__":
    run(test)
