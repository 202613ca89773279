"""Drive the real lexiphon binary in a real terminal (tmux) and read its screen.

Each Terminal runs the program in a tmux server of its own (its own socket),
so tests can run in parallel and only ever kill their own server:

    from harness import Terminal, run, NORMAL, REVERSE

    def test(binary):
        with Terminal(binary) as term:
            screen = term.wait_for_text("Version 1.1")
            assert screen.text(10, 35, 11) == "Version 1.1"
            term.type("5551234")           # typed ahead during the title pause
            term.wait_for_text("Send output to")
            term.press("Up")               # one tmux key name per call
            term.escape()                  # Esc alone, then a pause
            assert term.exit_status(timeout=5) is None   # still running

    if __name__ == "__main__":
        run(test)

Coordinates are the program's own: rows 1 to 25 and columns 1 to 80, counted
from 1 (tmux itself counts from 0). A cell is Cell(char, fg, bg): the
character as a one-character str and the colour numbers 0 to 15 / 0 to 7, or
None for the terminal's default colour. NORMAL and REVERSE are the program's
two colour pairs as (fg, bg).

Things worth knowing about tmux 3.3a: the keys of one send-keys call arrive
in one read, so Esc must be sent alone and followed by a pause (escape()
does that); capture-pane -N keeps trailing blanks only up to the last cell
written, so rows are padded to 80; with -e the colour state carries over from
one row to the next, so the capture is parsed as one stream; cursor shapes
cannot be queried (record_output() keeps what the program sends, so look for
the sequence there); capture-pane leaves out cells that were erased and never
written, background and all, so panes get TERM=screen, where the program
writes every cell instead of erasing (test_renderer_screens.py sees an
erasing program through a client attached in a pane, which draws them).

A script built on run() exits 0 when the test passes, 1 when it fails and 77
(skipped) when tmux is missing.
"""

from __future__ import annotations

import itertools
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import traceback
from dataclasses import dataclass
from pathlib import Path
from typing import Callable, Iterable, Mapping, Optional

ROWS = 25
COLUMNS = 80
NORMAL = (7, 0)   # light grey on black
REVERSE = (0, 7)  # black on light grey
SKIP = 77

# The program's frame characters.
BOX = {
    "top_left": "\u2552", "top_right": "\u2555",
    "bottom_left": "\u2558", "bottom_right": "\u255b",
    "horizontal": "\u2550", "vertical": "\u2502",
    "bar_left": "\u255e", "bar_right": "\u2561",
}


@dataclass(frozen=True)
class Cell:
    char: str
    fg: Optional[int]
    bg: Optional[int]

    @property
    def colours(self):
        return (self.fg, self.bg)


@dataclass(frozen=True)
class Cursor:
    row: int      # 1-based
    column: int   # 1-based
    visible: bool


class Screen:
    """One capture of the pane: `rows` lists of 80 Cells."""

    def __init__(self, cells: list[list[Cell]]):
        self.cells = cells

    def cell(self, row: int, column: int) -> Cell:
        return self.cells[row - 1][column - 1]

    def text(self, row: int, column: int = 1, length: Optional[int] = None) -> str:
        """The characters of a row from a column on (the whole rest by default)."""
        cells = self.cells[row - 1][column - 1:]
        if length is not None:
            cells = cells[:length]
        return "".join(c.char for c in cells)

    def colours(self, row: int, first: int = 1, last: int = COLUMNS) -> set:
        """The set of (fg, bg) pairs in columns first..last of a row."""
        return {c.colours for c in self.cells[row - 1][first - 1:last]}

    def find(self, text: str) -> Optional[tuple[int, int]]:
        """(row, column) where the text first stands, or None."""
        for number, _ in enumerate(self.cells, start=1):
            at = self.text(number).find(text)
            if at >= 0:
                return number, at + 1
        return None

    def __contains__(self, text: str) -> bool:
        return self.find(text) is not None

    def __eq__(self, other) -> bool:
        return isinstance(other, Screen) and self.cells == other.cells

    def dump(self) -> str:
        """The screen as text with row numbers, for failure messages."""
        return "\n".join(f"{n:2} |{self.text(n)}|" for n in range(1, len(self.cells) + 1))


_SGR = re.compile(r"\x1b\[([0-9;:]*)m")
_OTHER_ESCAPE = re.compile(r"\x1b(\[[0-9;:?]*[ -/]*[@-~]|\][^\x07\x1b]*(\x07|\x1b\\)|.)")


def _apply_sgr(params: str, fg, bg):
    values = [int(v) if v else 0 for v in params.replace(":", ";").split(";")] if params else [0]
    i = 0
    while i < len(values):
        v = values[i]
        if v == 0:
            fg = bg = None
        elif 30 <= v <= 37:
            fg = v - 30
        elif 90 <= v <= 97:
            fg = v - 90 + 8
        elif v == 39:
            fg = None
        elif 40 <= v <= 47:
            bg = v - 40
        elif 100 <= v <= 107:
            bg = v - 100 + 8
        elif v == 49:
            bg = None
        elif v in (38, 48) and i + 1 < len(values):
            # 256-colour or direct colour: keep the palette index where there is one.
            if values[i + 1] == 5 and i + 2 < len(values):
                colour = values[i + 2]
                i += 2
            else:
                colour = -1
                i += 4
            if v == 38:
                fg = colour
            else:
                bg = colour
        i += 1
    return fg, bg


def parse_capture(data: str, rows: int = ROWS, columns: int = COLUMNS) -> Screen:
    """Cells from the output of capture-pane -p -e -N, parsed as one stream."""
    fg = bg = None
    lines: list[list[Cell]] = [[]]
    i = 0
    while i < len(data):
        ch = data[i]
        if ch == "\x1b":
            m = _SGR.match(data, i)
            if m:
                fg, bg = _apply_sgr(m.group(1), fg, bg)
                i = m.end()
                continue
            m = _OTHER_ESCAPE.match(data, i)
            i = m.end() if m else i + 1
            continue
        if ch == "\n":
            lines.append([])
        else:
            lines[-1].append(Cell(ch, fg, bg))
        i += 1
    cells = []
    for n in range(rows):
        line = lines[n][:columns] if n < len(lines) else []
        line += [Cell(" ", None, None)] * (columns - len(line))
        cells.append(line)
    return Screen(cells)


class Terminal:
    """The program running in a tmux pane of the given size.

    binary:  path of the program.
    columns, rows: the pane's size (80 x 25 by default).
    env:     variables to set for the program (None as a value removes one).
             LC_ALL defaults to C.UTF-8 so that the frame is drawn in UTF-8.
    cwd:     working directory of the program (default: the terminal's own
             temporary directory, `self.dir`).
    stdin:   bytes to feed the program through a pipe instead of the keyboard.
    after:   a shell command run in the pane after the program has ended
             (for example "stty -a > out.txt"), before the pane idles.
    """

    # Tests start terminals from several threads at once: next() on a count
    # hands each its own number, where "+= 1" could give two the same.
    _numbers = itertools.count(1)

    def __init__(self, binary: str, *, columns: int = COLUMNS, rows: int = ROWS,
                 env: Optional[Mapping[str, Optional[str]]] = None,
                 cwd: Optional[str] = None, stdin: Optional[bytes] = None,
                 after: Optional[str] = None):
        number = next(Terminal._numbers)
        self.binary = str(Path(binary).resolve())
        self.columns = columns
        self.rows = rows
        self.dir = Path(tempfile.mkdtemp(prefix="lexiphon-e2e-"))
        self.cwd = Path(cwd) if cwd else self.dir
        self.socket = f"lexiphon-e2e-{os.getpid()}-{number}"
        self.rc_file = self.dir / "rc"
        self._env = dict(os.environ)
        self._env.setdefault("LC_ALL", "C.UTF-8")
        self._env.pop("TMUX", None)
        for name, value in (env or {}).items():
            if value is None:
                self._env.pop(name, None)
            else:
                self._env[name] = value
        # tmux sets TERM (and may set more) for the pane itself, so the
        # variables the test names are also given to the program directly.
        self._overrides = dict(env or {})
        self._stdin = stdin
        self._after = after
        self._started = False

    # Starting and stopping.

    def start(self) -> "Terminal":
        program = shlex.quote(self.binary)
        if self._overrides:
            # env(1) takes its -u options before the first setting.
            removed = [name for name, value in self._overrides.items() if value is None]
            settings = [f"-u{name}" for name in removed]
            settings += [f"{name}={value}" for name, value in self._overrides.items()
                         if value is not None]
            program = "env " + " ".join(shlex.quote(s) for s in settings) + " " + program
        if self._stdin is not None:
            keys = self.dir / "stdin"
            keys.write_bytes(self._stdin)
            program = f"cat {shlex.quote(str(keys))} | {program}"
        script = f"{program}; echo $? > {shlex.quote(str(self.rc_file))}; "
        if self._after:
            script += f"{self._after}; "
        script += "exec sleep 600"
        self._tmux("start-server", ";", "set-option", "-g", "status", "off", ";",
                   "set-option", "-g", "default-terminal", "screen", ";",
                   "new-session", "-d", "-s", "main", "-x", str(self.columns),
                   "-y", str(self.rows), "-c", str(self.cwd), "sh -c " + shlex.quote(script))
        self._started = True
        return self

    def close(self) -> None:
        """Kills this terminal's own tmux server and removes its directory."""
        if self._started:
            subprocess.run(["tmux", "-L", self.socket, "kill-server"], env=self._env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self._started = False
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self) -> "Terminal":
        return self.start()

    def __exit__(self, *exc) -> None:
        self.close()

    # Keys.

    def type(self, text: str) -> None:
        """Types the text literally, as one burst."""
        self._tmux("send-keys", "-t", "main", "-l", "--", text)

    def press(self, *keys: str) -> None:
        """Presses tmux key names (Enter, Up, F1, BSpace, C-c ...) as one burst."""
        self._tmux("send-keys", "-t", "main", *keys)

    def escape(self, pause: float = 0.15) -> None:
        """Presses Esc alone and waits until the program must have seen a lone Esc."""
        self._tmux("send-keys", "-t", "main", "Escape")
        time.sleep(pause)

    def record_output(self) -> Path:
        """Starts copying everything the program sends to the terminal into a
        file and returns its path; the way to see cursor shapes and bells."""
        path = self.dir / "output"
        self._tmux("pipe-pane", "-O", "-t", "main", "cat >> " + shlex.quote(str(path)))
        return path

    def resize(self, columns: int, rows: int) -> None:
        self._tmux("resize-window", "-t", "main", "-x", str(columns), "-y", str(rows))
        self.columns, self.rows = columns, rows

    # Reading.

    def screen(self) -> Screen:
        out = self._tmux("capture-pane", "-p", "-e", "-N", "-t", "main")
        return parse_capture(out, rows=self.rows, columns=max(self.columns, COLUMNS))

    def cursor(self) -> Cursor:
        x, y, flag = self._tmux("display-message", "-p", "-t", "main",
                                "#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return Cursor(row=int(y) + 1, column=int(x) + 1, visible=flag == "1")

    def wait_until(self, predicate: Callable[[Screen], bool], timeout: float = 10.0,
                   what: str = "the expected screen") -> Screen:
        """Polls the screen until predicate(screen) holds; returns that screen.
        Raises AssertionError with the last screen when the time runs out."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            if predicate(screen):
                return screen
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out after {timeout}s waiting for {what}\n"
                                     + screen.dump())
            time.sleep(0.05)

    def wait_for(self, condition: Callable[[], bool], timeout: float = 10.0,
                 what: str = "the condition") -> None:
        """Polls any condition (a file written, a process gone) until it holds."""
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out after {timeout}s waiting for {what}\n"
                                     + self.screen().dump())
            time.sleep(0.05)

    def wait_for_text(self, text: str, timeout: float = 10.0,
                      row: Optional[int] = None, column: Optional[int] = None) -> Screen:
        """Waits until the text is on the screen (at the row and column if given)."""
        def shows(screen: Screen) -> bool:
            found = screen.find(text) if row is None else (
                (row, screen.text(row).find(text) + 1) if text in screen.text(row) else None)
            return found is not None and (column is None or
                                          screen.text(found[0], column, len(text)) == text)
        return self.wait_until(shows, timeout, what=repr(text))

    def settle(self, quiet: float = 0.3, timeout: float = 5.0) -> Screen:
        """Waits until the screen has not changed for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        last = self.screen()
        since = time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.05)
            now = self.screen()
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                break
        return last

    def exit_status(self, timeout: float = 0.0) -> Optional[int]:
        """The program's exit status, waiting up to `timeout` seconds for it to
        end; None while it runs. Death by a signal shows as 128 + the signal."""
        deadline = time.monotonic() + timeout
        while True:
            if self.rc_file.exists():
                text = self.rc_file.read_text().strip()
                if text:
                    return int(text)
            if time.monotonic() >= deadline:
                return None
            time.sleep(0.05)

    def program_pid(self) -> int:
        """The program's process id (a descendant of the pane's shell)."""
        shell = int(self._tmux("display-message", "-p", "-t", "main", "#{pane_pid}"))
        name = Path(self.binary).name[:15]  # the kernel keeps 15 characters
        for _ in range(100):
            for pid in _descendants(shell):
                if _command(pid) == name:
                    return pid
            time.sleep(0.05)
        raise AssertionError("the program's process was not found")

    def _tmux(self, *args: str) -> str:
        result = subprocess.run(["tmux", "-u", "-L", self.socket, "-f", "/dev/null", *args],
                                env=self._env, capture_output=True, text=True,
                                encoding="utf-8", errors="replace")
        if result.returncode != 0:
            raise RuntimeError(f"tmux {' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout


def _descendants(pid: int) -> Iterable[int]:
    parents = {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except OSError:
            continue
        # The fields after the command name, which stands in parentheses.
        parents[int(entry.name)] = int(stat[stat.rindex(")") + 2:].split()[1])
    found, frontier = [], [pid]
    while frontier:
        parent = frontier.pop()
        children = [child for child, p in parents.items() if p == parent]
        found += children
        frontier += children
    return found


def _command(pid: int) -> str:
    try:
        return Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return ""


def cpu_seconds(pid: int) -> float:
    """User and system time the process has used so far."""
    stat = Path(f"/proc/{pid}/stat").read_text()
    fields = stat[stat.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


# The terminal's modes after the program: a Terminal started with
# after=RECORD_MODES writes them where expect_modes_restored reads them.
RECORD_MODES = "stty -a > stty.txt"
RESTORED_MODES = ("echo", "icanon", "isig", "icrnl", "opost")


def expect_modes_restored(term: "Terminal", what: str, modes=RESTORED_MODES) -> None:
    """The program has ended and left each of the modes on, as it found them."""
    output = term.dir / "stty.txt"
    term.wait_for(lambda: output.exists() and output.read_text().strip() != "", 5,
                  f"{what}: the output of stty")
    words = output.read_text().split()
    for mode in modes:
        expect(mode in words and f"-{mode}" not in words, f"{what}: {mode} restored: {words}")


def under_strace(binary: str, directory: Path, *options: str) -> str:
    """A program of the same name in directory that runs the real one under
    strace with the given options (a fault injected, a call slowed down)."""
    wrapper = directory / Path(binary).name
    command = ["strace", "-f", "-qq", "-o", "/dev/null", *options, str(Path(binary).resolve())]
    wrapper.write_text("#!/bin/sh\nexec " + " ".join(shlex.quote(c) for c in command) + "\n")
    wrapper.chmod(0o755)
    return str(wrapper)


def expect(condition: bool, message: str, screen: Optional[Screen] = None) -> None:
    """Fails the test with the message (and the screen, when given)."""
    if not condition:
        raise AssertionError(message + ("\n" + screen.dump() if screen else ""))


def expect_equal(actual, expected, what: str, screen: Optional[Screen] = None) -> None:
    expect(actual == expected, f"{what}: expected {expected!r}, got {actual!r}", screen)


def default_binary() -> str:
    return str(Path(__file__).resolve().parents[2] / "build" / "lexiphon")


def run(test: Callable[[str], None]) -> None:
    """Runs test(binary) as a script: exit 0 on success, 1 on failure, 77 when
    tmux is missing. The binary is the first argument, else build/lexiphon."""
    if shutil.which("tmux") is None:
        print("SKIP: tmux is not installed")
        sys.exit(SKIP)
    binary = sys.argv[1] if len(sys.argv) > 1 else default_binary()
    if not Path(binary).exists():
        print(f"FAIL: no program at {binary}")
        sys.exit(1)
    try:
        test(binary)
    except AssertionError as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
    except Exception:  # a broken harness or tmux is a failure too, with its trace
        traceback.print_exc()
        sys.exit(1)
    print("PASS")
    sys.exit(0)
