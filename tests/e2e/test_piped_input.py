#!/usr/bin/env python3
"""Keys from a pipe are decoded like typed ones; when the pipe ends the program
ends through the fatal report of the ended input with exit status 0, and it
never spins on the closed input (not even during the title pause)."""
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import Terminal, cpu_seconds, expect, expect_equal, run  # noqa: E402


def test(binary):
    # The digits, then Up (a sequence) and an Esc followed by "x" in the same
    # burst (Alt+x): both are swallowed by the menu like any other key.
    keys = b"5551234\x1b[A\x1bx"
    with Terminal(binary, stdin=keys) as term:
        term.wait_for_title()
        pid = term.program_pid()
        start = cpu_seconds(pid)
        time.sleep(2.0)
        used = cpu_seconds(pid) - start
        expect(used < 0.5, f"the title pause used {used:.2f}s of processor time in 2s")

        status = term.exit_status(timeout=15)
        expect_equal(status, 0, "exit status")
        screen = term.settle()
        expect("Input past end of file" in screen, "the fatal report names the end", screen)
        expect_equal(screen.text(10, 38, 8), "555-1234", "piped digits are the number", screen)
        expect(term.cursor().visible, "cursor visible after the end")


if __name__ == "__main__":
    run(test)
