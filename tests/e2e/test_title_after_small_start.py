#!/usr/bin/env python3
"""Started in a window too small for the screen, the program shows only the
notice to enlarge it, for as long as that lasts. Grown after six seconds, it
shows the title screen for its five seconds (the pause counts from when the
title is first shown whole), then the work screen. The first frame after the
window grew erases the whole screen in the terminal's default colours."""
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import BOX, Terminal, expect, run, version_line  # noqa: E402

TOO_SMALL = "Please enlarge the window to at least 80 x 24."
WHOLE_CLEAR = b"\x1b[0m\x1b[2J"


def test(binary):
    with Terminal(binary, columns=60, rows=20) as term:
        started = time.monotonic()
        output = term.record_output()
        term.wait_for_text(TOO_SMALL[:59], timeout=5, row=1, column=1)
        time.sleep(max(0.0, started + 6.0 - time.monotonic()))
        screen = term.screen()
        expect(TOO_SMALL[:59] in screen.text(1), "still the notice after six seconds", screen)
        sent = output.stat().st_size if output.exists() else 0

        term.resize(80, 25)
        grown = time.monotonic()
        term.wait_for_title(timeout=5, row=10, column=35)
        term.wait_until(lambda s: s.cell(5, 1).char == BOX["top_left"], 15, "the work screen")
        shown_for = time.monotonic() - grown
        expect(shown_for >= 4.5,
               f"the title stood {shown_for:.1f} s after the window grew, not its five")

        after = output.read_bytes()[sent:]
        first = after.find(version_line(binary).encode())
        expect(0 <= after.find(WHOLE_CLEAR) < first,
               "the frame after the window grew starts with a whole clear in the default colours")


if __name__ == "__main__":
    run(test)
