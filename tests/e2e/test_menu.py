#!/usr/bin/env python3
"""Digits typed during the title pause become the number; the channel menu on
row 13; keys that mean nothing at the menu are swallowed without a sign."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import NORMAL, REVERSE, Terminal, expect, expect_equal, run  # noqa: E402

MENU = "Send output to   Screen    Disk    Printer "


def check_menu(screen):
    expect_equal(screen.text(13, 3, len(MENU)), MENU, "menu text", screen)
    for column in range(3, 3 + len(MENU)):
        want = REVERSE if column in (20, 30, 38) else NORMAL
        expect(screen.shows(13, column, want),
               f"colours of row 13 column {column}: {screen.cell(13, column)}, not {want}",
               screen)


def test(binary):
    with Terminal(binary) as term:
        term.wait_for_title()
        term.type("5551234")  # typed ahead: stays queued through the pause
        screen = term.wait_for_text("Send output to", timeout=15, row=13)
        screen = term.settle()
        expect_equal(screen.text(10, 38, 8), "555-1234", "the number on row 10", screen)
        check_menu(screen)
        expect(not term.cursor().visible, "cursor hidden at the menu")

        before = screen
        term.type("0123456789")
        term.press("Enter")
        for key in ("Up", "Down", "Left", "Right", "Home", "End", "PageUp", "F1", "F12",
                    "Tab", "BTab", "Space", "M-x", "C-c"):
            term.press(key)
        term.type("xyz!")
        term.escape()
        after = term.settle(quiet=0.5)
        expect(after == before, "menu keys changed the screen", after)
        expect(not term.cursor().visible, "cursor still hidden")
        expect_equal(term.exit_status(), None, "program still running")

        # The initials in either case still choose: S starts the screen listing.
        term.type("S")
        screen = term.wait_until(lambda s: "Send output to" not in s.text(13), 5,
                                 "the screen listing")


if __name__ == "__main__":
    run(test)
