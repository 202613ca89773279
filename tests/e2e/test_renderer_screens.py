#!/usr/bin/env python3
"""The screens the renderer leaves in a real terminal, cell for cell and
colours included. Three programs run side by side on the same keys through
two sessions (234-5678 listed on the screen, all 17 screens; 555-1234 listed
to a file, with the name entry's visible cursor) and the closing notice:

- TERM=tmux-256color: tmux fills erased cells with the current background,
  so the renderer erases, clears and shifts rows with a scrolling region
  (read through the harness's viewer, whose client draws every cell);
- TERM=screen: as under GNU screen, erased cells would take the terminal's
  own colours, so the renderer writes every cell;
- the reference, also TERM=screen, painted afresh before each comparison (a
  SIGWINCH makes it paint every cell of the screen from nothing).

At each wait both show exactly what the reference shows; after the end, what
it was left showing. A blank's foreground does not show and tmux keeps none
for an erased cell, so with TERM=tmux-256color blanks are compared by their
background alone, except under the visible cursor, which some terminals draw
in the cell's foreground. With TERM=screen the foreground of blanks counts
too: an erase would leave tmux's default there, so a stray one shows.
Nowhere may a cell show the terminal's default colours, which on a light
theme would not be the program's black."""
from __future__ import annotations

import os
import signal
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import Screen, Terminal, expect, run, version_line  # noqa: E402
from listing import QUESTION, display  # noqa: E402

ENTRY = "Please type in the phone number:"


def differences(screen: Screen, reference: Screen, blank_foregrounds: bool,
                cursor=None) -> list[str]:
    found = []
    for row in range(1, 26):
        for column in range(1, 81):
            mine, theirs = screen.cell(row, column), reference.cell(row, column)
            under_cursor = cursor is not None and cursor.visible and \
                (cursor.row, cursor.column) == (row, column)
            foreground_shows = mine.char != " " or blank_foregrounds or under_cursor
            if mine.char != theirs.char or mine.bg != theirs.bg or \
                    (foreground_shows and mine.fg != theirs.fg):
                found.append(f"row {row} column {column}: {mine} instead of {theirs}")
    return found


class Side:
    """The three programs, driven together."""

    def __init__(self, binary: str):
        # Pinned, whatever terminal the rest of the suite runs on.
        self.erasing = Terminal(binary, term="tmux-256color")
        self.writing = Terminal(binary, term="screen")
        self.reference = Terminal(binary, term="screen")
        self.all = [self.erasing, self.writing, self.reference]

    def __enter__(self) -> "Side":
        for term in self.all:
            term.start()
        # What each program sends: a comparison waits until none sends more,
        # and the reference's repaint has come.
        self.outputs = [term.record_output() for term in self.all]
        self.reference_pid = self.reference.program_pid()
        return self

    def __exit__(self, *exc) -> None:
        for term in self.all:
            term.close()

    def type(self, keys: str) -> None:
        for term in self.all:
            term.type(keys)

    def wait(self, shows, what: str, timeout: float = 15) -> None:
        for term in self.all:
            term.wait_until(shows, timeout, what)

    def sent(self) -> list[int]:
        """How many bytes each program has sent so far."""
        return [path.stat().st_size if path.exists() else 0 for path in self.outputs]

    def compare(self, what: str, still=None, repaint: bool = True, timeout: float = 10) -> None:
        """Both screens against the reference, painted afresh first: once the
        repaint has come and no program sends more, as soon as the three
        agree; the last disagreement when they never do."""
        if repaint:
            before = self.sent()[2]
            os.kill(self.reference_pid, signal.SIGWINCH)
            self.reference.wait_for(lambda: self.sent()[2] > before, timeout,
                                    f"{what}: the reference's repaint")
        deadline = time.monotonic() + timeout
        while True:
            sent = self.sent()
            screens = [term.screen() for term in self.all]
            cursors = [term.cursor() for term in self.all]
            found = self.problems(what, screens, cursors, still)
            if not found and self.sent() == sent:
                return
            if time.monotonic() > deadline:
                expect(not found, "\n".join(found))
            time.sleep(0.02)

    def problems(self, what: str, screens: list[Screen], cursors: list, still) -> list[str]:
        """What keeps the two screens from being the reference's."""
        found = []
        reference, theirs = screens[2], cursors[2]
        for screen in screens:
            if still is not None and not still(screen):  # a timed screen moved on
                found.append(f"{what}: moved on before the comparison\n{screen.dump()}")
            if not all(cell.bg is not None for row in screen.cells[:25] for cell in row[:80]):
                found.append(f"{what}: a cell shows the terminal's default background\n"
                             + screen.dump())
        for screen, cursor, name, blanks in ((screens[0], cursors[0], "tmux-256color", False),
                                             (screens[1], cursors[1], "screen", True)):
            cells = differences(screen, reference, blanks, cursor)
            if cells:
                found.append(f"{what}, TERM={name}: " + "; ".join(cells[:8])
                             + f"\n{screen.dump()}\nreference:\n{reference.dump()}")
            if cursor.visible != theirs.visible or \
                    (cursor.visible and (cursor.row, cursor.column) != (theirs.row, theirs.column)):
                found.append(f"{what}, TERM={name}: cursor {cursor} instead of {theirs}")
        return found


def enter_digits(side: Side, digits: str) -> None:
    for n in range(1, len(digits) + 1):
        side.type(digits[n - 1])
        shown = display(digits[:n]) if n > 3 else digits[:n]
        side.wait(lambda s: s.text(10, 38).startswith(shown), f"the digits {shown}")
        side.compare(f"after the digits {shown}")


def test(binary):
    with Side(binary) as side:
        title = version_line(binary)
        side.wait(lambda s: title in s, "the title screen")
        side.compare("title screen", still=lambda s: title in s)
        side.wait(lambda s: ENTRY in s.text(10), "the work screen")
        side.compare("work screen")
        enter_digits(side, "2345678")
        side.wait(lambda s: "Send output to" in s.text(13), "the menu")

        side.type("s")
        for number in range(1, 18):
            stop = f"Screen {number} of 17"
            side.wait(lambda s: stop in s.text(23) or (number == 17 and QUESTION in s),
                      stop, timeout=20)
            side.compare(stop)
            if number < 17:
                side.type(" ")

        side.type("y")
        side.wait(lambda s: ENTRY in s.text(10) and QUESTION not in s, "a fresh work screen")
        side.compare("fresh work screen")
        side.type("5551234")
        side.wait(lambda s: "Send output to" in s.text(13), "the menu for 555-1234")
        side.compare("menu for 555-1234")
        side.type("d")
        side.wait(lambda s: "555-1234.LST" in s.text(13), "the name entry")
        side.compare("name entry, cursor shown")
        side.type("\r")
        side.wait(lambda s: QUESTION in s.text(17), "the question after the file")
        side.compare("after the file listing")

        side.type("n")
        for term in side.all:
            expect(term.exit_status(timeout=10) == 0, "exit status 0")
        side.compare("closing notice, after the end", repaint=False)


if __name__ == "__main__":
    run(test)
