#!/usr/bin/env python3
"""The cursor shows only while a line entry waits: an underline in overwrite
mode, a block after Insert (on the Linux console its own sequences), and it
is hidden again once the entry is done. On tmux, GNU screen and the Linux
console, side by side."""
import sys
import threading
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import Terminal, expect, expect_equal, run  # noqa: E402

XTERM = {"underline": b"\x1b[4 q", "block": b"\x1b[2 q", "reset": b"\x1b[0 q"}
LINUX = {"underline": b"\x1b[?2c", "block": b"\x1b[?4c", "reset": b"\x1b[?0c"}


def check(binary, term_name, shapes):
    with Terminal(binary, term=term_name) as term:
        output = term.record_output()
        term.wait_for_title()
        term.type("5551234")
        term.wait_for_text("Send output to", timeout=15, row=13)
        expect(not term.cursor().visible, f"{term_name}: cursor hidden at the menu")
        term.type("d")
        screen = term.wait_for_text("Select a file name", row=13)
        cursor = term.cursor()
        expect(cursor.visible, f"{term_name}: cursor shown in the line entry", screen)
        expect_equal(cursor.row, 13, f"{term_name}: cursor row", screen)
        term.wait_for(lambda: shapes["underline"] in output.read_bytes(), 5,
                      f"{term_name}: the underline cursor")
        term.press("IC")  # Insert
        term.wait_for(lambda: shapes["block"] in output.read_bytes(), 5,
                      f"{term_name}: the block cursor")
        term.press("Enter")
        term.wait_for_text("Select another number?", timeout=10)
        expect(not term.cursor().visible, f"{term_name}: cursor hidden after the entry")
        expect((term.cwd / "555-1234.LST").exists(), f"{term_name}: the list file was written")
        term.type("n")
        expect_equal(term.exit_status(timeout=10), 0, f"{term_name}: exit status")
        term.wait_for(lambda: shapes["reset"] in output.read_bytes(), 5,
                      f"{term_name}: the cursor shape reset at the end")


def test(binary):
    failures = []

    def case(term_name, shapes):
        try:
            check(binary, term_name, shapes)
        except Exception as failure:  # a broken tmux too: raised again below
            failures.append(failure)

    cases = [threading.Thread(target=case, args=args)
             for args in (("tmux-256color", XTERM), ("screen", XTERM), ("linux", LINUX))]
    for thread in cases:
        thread.start()
    for thread in cases:
        thread.join()
    if failures:
        raise failures[0]


if __name__ == "__main__":
    run(test)
