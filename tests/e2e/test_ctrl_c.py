#!/usr/bin/env python3
"""Ctrl+C, as the manual page tells it: the terminal sends no signal for it.
During the number entry, at the menu and at a stop of the screen listing it is
a key like any other (code 3): swallowed where it means nothing, going on at
a stop, ending through the closing notice at "Select another number?". Only
during the file-name entry does it end the program, with "*Break*"."""
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import Terminal, expect, expect_equal, run, side_by_side  # noqa: E402

NOTICE = "LEXIPHON, the telephone word lister,"


def type_ahead(term):
    """During the title pause: the number 555-1230 (243 words, two screens)
    with a Ctrl+C before every digit, all kept for the number entry."""
    term.wait_for_title()
    for digit in "5551230":
        term.press("C-c")
        term.type(digit)


def check_number_and_menu(term):
    term.wait_for_text("Send output to", timeout=15, row=13)
    screen = term.settle()
    expect_equal(screen.text(10, 38, 8), "555-1230", "the number despite the Ctrl+C", screen)
    term.press("C-c")
    time.sleep(0.3)
    expect("Send output to" in term.settle().text(13), "Ctrl+C left the menu")


def check_keys_elsewhere(term):
    check_number_and_menu(term)
    term.type("s")
    term.wait_for_text("Screen 1 of 2", timeout=5)
    term.press("C-c")  # at the stop: goes on like any key
    term.wait_for_text("Select another number?", timeout=5)
    expect_equal(term.exit_status(), None, "still running at the question")
    term.press("C-c")  # not y, Y or Enter: the program ends, as it should
    expect_equal(term.exit_status(timeout=5), 0, "exit status after the question")
    screen = term.settle()
    expect(NOTICE in screen, "no closing notice after Ctrl+C at the question", screen)


def check_break_in_file_name(term):
    check_number_and_menu(term)
    term.type("d")
    term.wait_for_text(".LST", timeout=5, row=13)
    term.type("ab")
    term.press("C-c")
    screen = term.wait_for_text("Hit any key to return to system", timeout=5)
    expect("ab*Break*" in screen, "*Break* behind the entry", screen)
    expect_equal(term.exit_status(), None, "waiting for the last key")
    term.type("x")
    expect_equal(term.exit_status(timeout=5), 0, "exit status after the break")
    screen = term.settle()
    expect(NOTICE not in screen, "the break showed the closing notice", screen)
    expect_equal(sorted(p.name for p in term.cwd.glob("*.LST")), [], "list files made")


def session(binary, check):
    with Terminal(binary) as term:
        type_ahead(term)
        check(term)


def test(binary):
    side_by_side((check.__name__, lambda check=check: session(binary, check))
                 for check in (check_keys_elsewhere, check_break_in_file_name))


if __name__ == "__main__":
    run(test)
