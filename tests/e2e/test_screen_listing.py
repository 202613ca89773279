#!/usr/bin/env python3
"""A whole screen listing in a real terminal: 555-1234 typed partly during the
title screen, a Backspace over the hyphen, S, the header alone during the
one-second pause, all five stops and the final screen, checked row by row;
then N ends the program with exit status 0."""
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import NORMAL, Terminal, expect, expect_colours, expect_equal, run  # noqa: E402

DIGITS = "5551234"
KEYS = {2: "ABC", 3: "DEF", 4: "GHI", 5: "JKL", 6: "MNO", 7: "PRS", 8: "TUV", 9: "WXY"}
WORDS_PER_SCREEN = 132
BLANK = " " * 80


def word(k):
    """Word k in dial order: a count in base 3 over the letter positions, the
    last position fastest."""
    letters = []
    for digit in reversed(DIGITS):
        if digit in "01":
            letters.append(digit)
        else:
            letters.append(KEYS[int(digit)][k % 3])
            k //= 3
    return "".join(reversed(letters))


def total():
    count = 1
    for digit in DIGITS:
        count *= 1 if digit in "01" else 3
    return count


def word_row(first):
    text = "".join(word(k) + "     " for k in range(first, min(first + 6, total())))
    return text.ljust(80)


def screen_line(number, of):
    return (" " * 51 + f"Screen {number} of {of} ").ljust(80)


def stop_line(number, of):
    return "  -- Press a key to continue --" + screen_line(number, of)[31:]


def check_rows(screen, expected, what):
    for row in range(1, 26):
        expect_equal(screen.text(row), expected.get(row, BLANK), f"{what}, row {row}", screen)
        expect_colours(screen, row, NORMAL, f"{what}, colours of row {row}")


def check_stop(term, screen, stop):
    expected = {row: word_row((stop - 1) * WORDS_PER_SCREEN + (row - 1) * 6)
                for row in range(1, 23)}
    expected[23] = stop_line(stop, 6)
    check_rows(screen, expected, f"stop {stop}")
    expect(not term.cursor().visible, f"cursor hidden at stop {stop}", screen)


def enter_number(term):
    term.wait_for_title(timeout=15)
    term.type("55")  # typed ahead: these become the first two digits
    prompt = term.wait_for_text("Please type in the phone number:", timeout=15, row=10)
    expect_equal(prompt.text(10, 38, 8), "55      ", "type-ahead digits", prompt)
    term.type("5")
    term.wait_for_text("555-", row=10, column=38)
    term.press("BSpace")  # takes back the third digit and the hyphen
    screen = term.wait_until(lambda s: s.text(10, 38, 8) == "55      ",
                             what="the third digit and the hyphen taken back")
    term.type("5")
    term.wait_for_text("555-", row=10, column=38)
    term.type("1234")
    screen = term.wait_for_text("Send output to", row=13)
    expect_equal(screen.text(10, 38, 8), "555-1234", "the number on row 10", screen)


def test(binary):
    with Terminal(binary) as term:
        enter_number(term)

        pressed = time.monotonic()
        term.type("S")
        header = "Here are the 729 words representing telephone number 555-1234:"
        # The header frame is the only one with the header on row 2: the words
        # reach the terminal together with the first stop.
        screen = term.wait_for_text(header, row=2, column=1, timeout=5)
        check_rows(screen, {2: header.ljust(80)}, "during the pause")

        screen = term.wait_for_text("Screen 1 of 6", row=23, column=52)
        expect(time.monotonic() - pressed >= 1.0, "the header stands for one second", screen)
        check_stop(term, screen, 1)

        # Any key continues, also one without a character.
        for stop, key in zip(range(2, 6), ("Space", "Up", "Enter", "F1")):
            term.press(key)
            screen = term.wait_for_text(f"Screen {stop} of 6", row=23, column=52)
            check_stop(term, screen, stop)

        term.type("x")
        screen = term.wait_for_text("Select another number?", row=23, column=3)
        expected = {row: word_row(5 * WORDS_PER_SCREEN + (row - 1) * 6) for row in range(1, 13)}
        expected[13] = screen_line(6, 6)
        expected[23] = "  Select another number?".ljust(80)
        check_rows(screen, expected, "final screen")
        expect_equal(screen.text(12, 1, 36), "LLL1CFG     LLL1CFH     LLL1CFI     ",
                     "the last words", screen)
        expect(not term.cursor().visible, "cursor hidden at the question", screen)

        term.type("n")
        expect_equal(term.exit_status(timeout=10), 0, "exit status")


if __name__ == "__main__":
    run(test)
