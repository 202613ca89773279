#!/usr/bin/env python3
"""The cells around the screen in a window larger than 80 x 25 keep the
terminal's own default colours on every screen, and after the window grows.

The program runs in a tmux server of its own at 100 x 30 and is seen through
a client attached in a harness pane of the same size, which draws every cell
(the harness's own capture leaves out erased cells, background and all).
tmux fills erased cells with the current background, so both settings are
put to the test: TERM=tmux-256color, where the program erases in explicit
colours, and TERM=screen, where it counts on nothing that erases fill (as
under st, which fills them with the background while its TERM promises
nothing)."""
from __future__ import annotations

import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import Screen, Terminal, expect, run, version_line  # noqa: E402

COLUMNS, ROWS = 100, 30
GROWN = (110, 33)


class Inner:
    """The program in a tmux server of its own, seen in a harness pane."""

    def __init__(self, binary: str, term: str):
        self.term = term
        self.dir = Path(tempfile.mkdtemp(prefix="lexiphon-e2e-outside-"))
        self.socket = f"lexiphon-e2e-outside-{term}-{id(self)}"
        program = shlex.quote(str(Path(binary).resolve()))
        self.command = f"env LC_ALL=C.UTF-8 TERM={term} {program}; exec sleep 600"
        attach = self.dir / "attach"
        attach.write_text(f"#!/bin/sh\nexec tmux -u -L {self.socket} -f /dev/null attach -t main\n")
        attach.chmod(0o755)
        self.view = Terminal(str(attach), columns=COLUMNS, rows=ROWS)

    def _tmux(self, *args: str) -> None:
        subprocess.run(["tmux", "-u", "-L", self.socket, "-f", "/dev/null", *args], check=True,
                       cwd=self.dir, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def __enter__(self) -> "Inner":
        self._tmux("start-server", ";", "set-option", "-g", "status", "off", ";",
                   "new-session", "-d", "-s", "main", "-x", str(COLUMNS), "-y", str(ROWS),
                   "-c", str(self.dir), "sh -c " + shlex.quote(self.command))
        self.view.start()
        return self

    def __exit__(self, *exc) -> None:
        self.view.close()
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        shutil.rmtree(self.dir, ignore_errors=True)

    def outside_checked(self, what: str) -> None:
        screen = self.view.settle(quiet=0.3)
        wrong = [f"row {row} column {column}: {screen.cell(row, column)}"
                 for row in range(1, self.view.rows + 1)
                 for column in range(1, self.view.columns + 1)
                 if (row > 25 or column > 80) and screen.cell(row, column).bg is not None]
        expect(not wrong, f"TERM={self.term}, {what}: " + "; ".join(wrong[:6]), screen)
        expect(all(cell.bg is not None for row in screen.cells[:25] for cell in row[:80]),
               f"TERM={self.term}, {what}: the screen itself shows a default background", screen)


def test(binary):
    with Inner(binary, "tmux-256color") as erasing, Inner(binary, "screen") as writing:
        both = (erasing, writing)

        def step(keys: str, shows, what: str) -> None:
            for inner in both:
                if keys:
                    inner.view.type(keys)
                inner.view.wait_until(shows, 15, what)
                inner.outside_checked(what)

        step("", lambda s: version_line(binary) in s, "title screen")
        step("", lambda s: "Please type in the phone number:" in s.text(10), "work screen")
        step("2345678", lambda s: "Send output to" in s.text(13), "the menu")
        step("s", lambda s: "Screen 1 of 17" in s.text(23), "listing screen 1")
        step(" ", lambda s: "Screen 2 of 17" in s.text(23), "listing screen 2")
        for inner in both:
            inner.view.resize(*GROWN)
        step("", lambda s: "Screen 2 of 17" in s.text(23), "listing screen 2, window grown")
        step(" ", lambda s: "Screen 3 of 17" in s.text(23), "listing screen 3, window grown")


if __name__ == "__main__":
    run(test)
