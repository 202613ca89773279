#!/usr/bin/env python3
"""Resize storms during a screen listing of 555-1234 (six screens).

Two programs run side by side on the same keys: one in a pane left alone,
one whose window is resized again and again: during the one-second pause
before the first words, at every stop, as one tmux command of dozens of
resizes, as separate resizes in quick succession, by splitting the window
and resizing the panes, to sizes far below 80 x 24 and above 80 x 25. After
the last resize, back to 80 x 25, its screen is cell for cell the screen of
the untouched program in the same state, cursor included. Once, the sizes
are taken one at a time, each answered before the next (the notice when too
small, else the screen in the top-left corner with blanks around it), since
tmux and the program may merge a burst into fewer changes. A key pressed
while the window is too small waits until it is large enough again: the
notice stays and the listing goes on only then."""
from __future__ import annotations

import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import Screen, Terminal, expect, expect_equal, run  # noqa: E402
from listing import QUESTION, enter_number  # noqa: E402

DIGITS = "5551234"
SCREENS = 6
TOO_SMALL = "Please enlarge the window to at least 80 x 24."
# Smaller than 80 x 24 in one or both directions, larger, and just around it.
SIZES = [(60, 20), (132, 50), (80, 24), (79, 25), (80, 23), (40, 12), (200, 60), (81, 26),
         (20, 5), (80, 25), (100, 24), (10, 3), (1, 1), (300, 100), (80, 30)]


def chained(term: Terminal, rounds: int = 4) -> None:
    """Dozens of resizes in one tmux command: they reach the program faster
    than it can redraw."""
    args: list[str] = []
    for _ in range(rounds):
        for columns, rows in SIZES:
            args += ["resize-window", "-t", "main", "-x", str(columns), "-y", str(rows), ";"]
    term._tmux(*args[:-1])


def paced(term: Terminal) -> None:
    """One resize after another, each in its own tmux command."""
    for columns, rows in SIZES + SIZES[::-1]:
        term.resize(columns, rows)
        time.sleep(0.005)


def split(term: Terminal) -> None:
    """Another pane takes part of the window (the program's pane too small),
    the panes are resized both ways, and the other pane goes again."""
    term.resize(80, 50)
    other = term._tmux("split-window", "-d", "-v", "-t", "main", "-P", "-F", "#{pane_id}",
                       "exec sleep 600").strip()
    for rows in (40, 3, 30, 10, 24, 25, 2, 26):
        term._tmux("resize-pane", "-t", other, "-y", str(50 - 1 - rows))
    term._tmux("resize-pane", "-t", other, "-x", "30")
    term._tmux("kill-pane", "-t", other)


def answered(screen: Screen, reference: Screen, columns: int, rows: int) -> bool:
    """The program's answer to a size: the notice in a window too small, else
    the reference in the top-left corner with blanks around it."""
    if columns < 80 or rows < 24:
        notice = TOO_SMALL[:columns - 1]  # however the last column is filled
        return screen.text(1, 1, len(notice)) == notice
    if differences(screen, reference):
        return False
    for n in range(1, rows + 1):
        row = screen.cells[n - 1]
        if any(c.char != " " for c in (row[80:columns] if n <= 25 else row[:columns])):
            return False
    return True


def differences(screen: Screen, reference: Screen) -> list[str]:
    """The cells of rows 1 to 25 (those the window has), columns 1 to 80,
    that look different."""
    return screen.differences(reference, rows=min(25, len(screen.cells)), columns=80)


def stepped(term: Terminal, reference: Screen) -> None:
    """One size after another, each time waiting for the program's answer:
    it goes through every kind of change, none coalesced away."""
    for columns, rows in SIZES:
        term.resize(columns, rows)
        try:
            term.wait_until(lambda s: answered(s, reference, columns, rows), 5,
                            f"the answer to {columns} x {rows}")
        except AssertionError as failure:
            raise AssertionError(f"{failure}\n" + "\n".join(
                differences(term.screen(), reference)[:10])) from None


STORMS = [chained, paced, split]


def settle_back(term: Terminal, reference: Screen, what: str) -> None:
    """Back to 80 x 25: the screen must become the reference's."""
    term.resize(80, 25)
    try:
        term.wait_until(lambda s: s == reference, 5, what)
    except AssertionError:
        screen = term.screen()
        raise AssertionError(f"{what}: after the resizes "
                             + "; ".join(differences(screen, reference)[:10])
                             + f"\nafter:\n{screen.dump()}\nwithout resizes:\n{reference.dump()}")


def at_state(term: Terminal, text: str) -> Screen:
    term.wait_for_text(text, timeout=15)
    return term.settle(quiet=0.3)


def expect_same_cursor(term: Terminal, still: Terminal, what: str) -> None:
    """Visible or hidden alike; where, only when visible (a hidden cursor
    is left wherever the last drawing left it)."""
    mine, theirs = term.cursor(), still.cursor()
    expect_equal(mine.visible, theirs.visible, f"{what}: cursor visible")
    if theirs.visible:
        expect_equal(mine, theirs, f"{what}: the cursor")


def test(binary):
    with Terminal(binary) as still, Terminal(binary) as stormy:
        for term in (still, stormy):
            enter_number(term, DIGITS, first=True)
            term.type("s")
        # The one-second pause and the first words, under a storm.
        chained(stormy)
        paced(stormy)
        for number in range(1, SCREENS):
            what = f"stop {number}"
            reference = at_state(still, f"Screen {number} of {SCREENS}")
            if number == 1:
                stepped(stormy, reference)
            STORMS[number % len(STORMS)](stormy)
            settle_back(stormy, reference, what)
            expect_same_cursor(stormy, still, what)
            expect(not stormy.cursor().visible, f"{what}: cursor hidden at a stop")
            if number == 2:
                # Too small: a key waits, the notice stays, nothing goes on.
                stormy.resize(70, 20)
                stormy.wait_for_text(TOO_SMALL, row=1, column=1)
                stormy.press("Space")
                screen = stormy.settle(quiet=0.5)
                expect(TOO_SMALL in screen and f"Screen {number + 1} of" not in screen,
                       "a key while too small went on", screen)
                still.press("Space")
                reference = at_state(still, f"Screen {number + 1} of {SCREENS}")
                settle_back(stormy, reference, "the key that waited while too small")
                continue
            for term in (still, stormy):
                term.press("Space")
        reference = at_state(still, QUESTION)
        chained(stormy, rounds=2)
        split(stormy)
        settle_back(stormy, reference, "the question after the listing")
        expect_same_cursor(stormy, still, "the question")

        # The line entry, where the cursor is shown: it is back in its place.
        for term in (still, stormy):
            term.type("y")
            enter_number(term, "2345678")
            term.type("d")
        reference = at_state(still, "Select a file name")
        stormy.wait_for_text("Select a file name", row=13, column=3)
        for term in (still, stormy):
            term.type("li")
        reference = at_state(still, ".LST):  li")
        chained(stormy)
        split(stormy)
        paced(stormy)
        settle_back(stormy, reference, "the file-name entry")
        expect(still.cursor().visible, "cursor shown in the file-name entry")
        expect_same_cursor(stormy, still, "the file-name entry")
        expect_equal(stormy.exit_status(), None, "still running after the storms")


if __name__ == "__main__":
    run(test)
