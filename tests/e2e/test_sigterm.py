#!/usr/bin/env python3
"""SIGTERM while the program waits for a key: it ends by that signal, the last
screen stays, and the terminal's modes are back (stty shows echo and icanon)."""
import os
import signal
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import (BOX, RECORD_MODES, Terminal, expect, expect_equal,  # noqa: E402
                     expect_modes_restored, run)


def test(binary):
    with Terminal(binary, after=RECORD_MODES) as term:
        term.wait_for_text("Please type in the phone number:", timeout=15, row=10)
        os.kill(term.program_pid(), signal.SIGTERM)
        status = term.exit_status(timeout=10)
        expect_equal(status, 128 + signal.SIGTERM, "exit status (killed by SIGTERM)")
        expect_modes_restored(term, "after SIGTERM")
        screen = term.screen()
        expect_equal(screen.cell(5, 1).char, BOX["top_left"], "the last screen stays", screen)
        expect(term.cursor().visible, "cursor visible again")


if __name__ == "__main__":
    run(test)
