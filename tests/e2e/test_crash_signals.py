#!/usr/bin/env python3
"""A crash signal gives the terminal back before the program dies by it (echo
and icanon on, cursor visible, wrapping on); a stop and continue from outside
leave the program working on a redrawn screen."""
import os
import signal
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import (RECORD_MODES, Terminal, expect, expect_equal,  # noqa: E402
                     expect_modes_restored, run, side_by_side)


def crash(binary, number):
    with Terminal(binary, after=RECORD_MODES) as term:
        term.wait_for_text("Please type in the phone number:", timeout=15, row=10)
        os.kill(term.program_pid(), number)
        expect_equal(term.exit_status(timeout=10), 128 + number, f"exit status of {number}")
        expect_modes_restored(term, f"after {number}", modes=("echo", "icanon", "isig", "icrnl"))
        expect(term.cursor().visible, f"cursor visible after {number}")


def stop_and_continue(binary):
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
        term.wait_for_text("Send output to", timeout=5, row=13)
        menu = term.settle()
        expect_equal(menu.text(10, 38, 8), "555-1234", "keys still read", menu)
        # A key the menu does not take is swallowed: once the screen has
        # been still a while, the same menu stands and the program runs.
        term.type("n")
        screen = term.settle(quiet=0.5)
        expect(screen == menu, "the menu after a key it does not take", screen)
        expect_equal(term.exit_status(), None, "a menu key other than s, d, p waits")


def test(binary):
    cases = [(signal.Signals(number).name, lambda number=number: crash(binary, number))
             for number in (signal.SIGSEGV, signal.SIGABRT, signal.SIGBUS, signal.SIGFPE)]
    cases.append(("stop and continue", lambda: stop_and_continue(binary)))
    side_by_side(cases)


if __name__ == "__main__":
    run(test)
