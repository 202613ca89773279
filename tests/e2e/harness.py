"""Drive the real lexiphon binary in a real terminal (tmux) and read its screen.

Each Terminal runs the program in a tmux server of its own (its own socket),
so tests can run in parallel and only ever kill their own servers:

    from harness import Terminal, run, NORMAL, REVERSE

    def test(binary):
        with Terminal(binary) as term:
            screen = term.wait_for_title()   # "Version 1.1", as --version says
            assert screen.text(10, 35, 11) == version_line(binary)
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

The panes have TERM=tmux-256color, the erasing terminal most users have
(xterm, VTE, kitty, tmux and the Linux console fill erased cells with the
current background). tmux's capture-pane leaves out cells that were erased
and never written, background and all, but a client attached to the pane
draws every cell: so each Terminal runs a second tmux server, the viewer
(TERM=screen, where tmux itself writes blanks instead of erasing), whose
pane holds a client attached to the program's server, and the screen is
read from there. Keys, the cursor and everything else go to the program's
own server. Before a screen counts, the viewer must show what the
program's pane holds (every cell the pane's own capture has, blanks where it
has none), twice in a row, so a check never reads a late or half-drawn copy.
An erased cell keeps no foreground in tmux, and a blank's foreground shows
on no terminal: on such screens blanks are compared by their background
(Screen.shows, Screen.__eq__, expect_colours); a blank whose foreground is
known must still have the right one.

LEXIPHON_E2E_TERM=screen runs the panes with TERM=screen instead and reads
them directly, as GNU screen users see the program: it writes every cell,
so blanks' foregrounds count too. A test may pin its pane's terminal with
Terminal(..., term="screen") or term="tmux-256color".

Things worth knowing about tmux 3.3a: the keys of one send-keys call arrive
in one read, so Esc must be sent alone and followed by a pause (escape()
does that); capture-pane -N keeps trailing blanks only up to the last cell
written, so rows are padded to 80; with -e the colour state carries over from
one row to the next, so the capture is parsed as one stream; cursor shapes
cannot be queried (record_output() keeps what the program sends, so look for
the sequence there); window-size is manual in the program's server, so the
viewer's client never resizes the program, and resize() resizes both windows
alike, so that the client shows the program's window whole, neither cropped
nor letterboxed (window-size set before the first session exists makes the
server exit); the status line is off in both servers, or it would take a row
from the program and another from the viewer's client.

A script built on run() exits 0 when the test passes, 1 when it fails and 77
(skipped) when tmux is missing.
"""

from __future__ import annotations

import functools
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
from concurrent.futures import ThreadPoolExecutor
from contextlib import contextmanager
from dataclasses import dataclass
from pathlib import Path
from typing import Callable, Iterable, Iterator, Mapping, Optional, TypeVar

T = TypeVar("T")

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
    """One capture of the pane: `rows` lists of 80 Cells.

    blank_foregrounds: whether the foreground of a blank is known. It is
    not on a screen read through the viewer, where an erased cell has none;
    there a blank's foreground is None or known, and a known one counts."""

    def __init__(self, cells: list[list[Cell]], blank_foregrounds: bool = True):
        self.cells = cells
        self.blank_foregrounds = blank_foregrounds

    def cell(self, row: int, column: int) -> Cell:
        return self.cells[row - 1][column - 1]

    def text(self, row: int, column: int = 1, length: Optional[int] = None) -> str:
        """The characters of a row from a column on (the whole rest by default)."""
        cells = self.cells[row - 1][column - 1:]
        if length is not None:
            cells = cells[:length]
        return "".join(c.char for c in cells)

    def colours(self, row: int, first: int = 1, last: int = COLUMNS) -> set:
        """The set of (fg, bg) pairs in columns first..last of a row, as read
        (see shows() for what a user sees)."""
        return {c.colours for c in self.cells[row - 1][first - 1:last]}

    def shows(self, row: int, column: int, colours: tuple) -> bool:
        """Whether the cell shows in the (fg, bg) pair: its background, and
        its foreground unless it is a blank whose foreground is unknown."""
        cell = self.cell(row, column)
        fg, bg = colours
        return cell.bg == bg and (cell.fg == fg or (cell.char == " " and cell.fg is None
                                                    and not self.blank_foregrounds))

    def find(self, text: str) -> Optional[tuple[int, int]]:
        """(row, column) where the text first stands, or None."""
        for number, _ in enumerate(self.cells, start=1):
            at = self.text(number).find(text)
            if at >= 0:
                return number, at + 1
        return None

    def __contains__(self, text: str) -> bool:
        return self.find(text) is not None

    def differences(self, other: "Screen", rows: Optional[int] = None,
                    columns: Optional[int] = None) -> list[str]:
        """The cells of the first rows and columns (all by default) that
        look different on the two screens, for messages. Where either screen
        does not know blanks' foregrounds, two blanks differ by their
        background alone."""
        blank_foregrounds = self.blank_foregrounds and other.blank_foregrounds
        rows = rows or max(len(self.cells), len(other.cells))
        found = []
        for n in range(rows):
            mine = self.cells[n] if n < len(self.cells) else []
            theirs = other.cells[n] if n < len(other.cells) else []
            width = columns or max(len(mine), len(theirs))
            for c in range(width):
                a = mine[c] if c < len(mine) else None
                b = theirs[c] if c < len(theirs) else None
                if not _alike(a, b, blank_foregrounds):
                    found.append(f"row {n + 1} column {c + 1}: {a} instead of {b}")
        return found

    def __eq__(self, other) -> bool:
        """The same screen to the eye (see differences())."""
        return isinstance(other, Screen) and not self.differences(other)

    def dump(self) -> str:
        """The screen as text with row numbers, for failure messages."""
        return "\n".join(f"{n:2} |{self.text(n)}|" for n in range(1, len(self.cells) + 1))


def _alike(a: Optional[Cell], b: Optional[Cell], blank_foregrounds: bool) -> bool:
    if a is None or b is None:
        return a is b
    if a.char != b.char or a.bg != b.bg:
        return False
    return a.fg == b.fg or (a.char == " " and not blank_foregrounds)


def expect_colours(screen: Screen, row: int, colours: tuple, what: str,
                   first: int = 1, last: int = COLUMNS) -> None:
    """Every cell of the row from first to last shows in the colour pair
    (see Screen.shows)."""
    wrong = [f"column {n}: {screen.cell(row, n)}" for n in range(first, last + 1)
             if not screen.shows(row, n, colours)]
    expect(not wrong, f"{what}: not in {colours}: " + ", ".join(wrong[:8])
           + (f" and {len(wrong) - 8} more" if len(wrong) > 8 else ""), screen)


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
    return _parse_capture(data, rows, columns)[0]


def _parse_capture(data: str, rows: int, columns: int) -> tuple[Screen, list[int]]:
    """The screen and, for each row, how many of its cells the capture held
    (the rest is padding: blanks never written, or erased)."""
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
    cells, held = [], []
    for n in range(rows):
        line = lines[n][:columns] if n < len(lines) else []
        held.append(len(line))
        line += [Cell(" ", None, None)] * (columns - len(line))
        cells.append(line)
    return Screen(cells), held


def _shows_all_held(shown: Screen, held: Screen, lengths: list[int]) -> bool:
    """Whether the viewer's screen has every cell the pane's own capture
    holds, and blanks where the capture has nothing."""
    for row, length in zip(range(len(held.cells)), lengths):
        if shown.cells[row][:length] != held.cells[row][:length]:
            return False
        if any(c.char != " " for c in shown.cells[row][length:]):
            return False
    return True


# The program that run() tests, whatever wrapper a Terminal starts it through.
_under_test: Optional[str] = None


@functools.cache
def version_line(binary: Optional[str] = None) -> str:
    """The title screen's line of the release ("Version 1.1"), from the
    program's own --version: the build sets the release in one place. The
    program is the one under test unless another is named."""
    program = str(binary or _under_test or default_binary())
    answer = subprocess.run([program, "--version"], capture_output=True, text=True,
                            check=True).stdout.split()
    return "Version " + answer[1]


def suite_terminal() -> str:
    """The terminal the panes have unless a test says otherwise."""
    return os.environ.get("LEXIPHON_E2E_TERM") or "tmux-256color"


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
    term:    the pane's terminal (default: suite_terminal()). TERM=screen
             is read directly; any other through the viewer.
    """

    # Tests start terminals from several threads at once: next() on a count
    # hands each its own number, where "+= 1" could give two the same.
    _numbers = itertools.count(1)

    def __init__(self, binary: str, *, columns: int = COLUMNS, rows: int = ROWS,
                 env: Optional[Mapping[str, Optional[str]]] = None,
                 cwd: Optional[str] = None, stdin: Optional[bytes] = None,
                 after: Optional[str] = None, term: Optional[str] = None):
        number = next(Terminal._numbers)
        self.binary = str(Path(binary).resolve())
        self.columns = columns
        self.rows = rows
        self.dir = Path(tempfile.mkdtemp(prefix="lexiphon-e2e-"))
        self.cwd = Path(cwd) if cwd else self.dir
        self.socket = f"lexiphon-e2e-{os.getpid()}-{number}"
        self.term = term or suite_terminal()
        # GNU screen's terminal erases nothing the capture could leave out.
        self.viewer = None if self.term.startswith("screen") else self.socket + "-view"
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
        # The window keeps the size given here whatever size a client has
        # (window-size set before the first session makes tmux 3.3a exit).
        self._tmux("start-server", ";", "set-option", "-g", "status", "off", ";",
                   "set-option", "-g", "default-terminal", self.term, ";",
                   "new-session", "-d", "-s", "main", "-x", str(self.columns),
                   "-y", str(self.rows), "-c", str(self.cwd), "sh -c " + shlex.quote(script),
                   ";", "set-option", "-g", "window-size", "manual")
        self._started = True
        if self.viewer:
            self._start_viewer()
        return self

    def _start_viewer(self) -> None:
        """The viewer: a tmux server of its own, TERM=screen, whose pane of the
        program's size holds a client attached to the program's server. Its
        pane stays when the client goes, so that the screen can still be read
        once the program's server is gone."""
        attach = (f"env -u TMUX tmux -u -L {shlex.quote(self.socket)} -f /dev/null "
                  "attach-session -t main; exec sleep 600")
        self._view("start-server", ";", "set-option", "-g", "status", "off", ";",
                   "set-option", "-g", "default-terminal", "screen", ";",
                   "new-session", "-d", "-s", "view", "-x", str(self.columns),
                   "-y", str(self.rows), "-c", str(self.dir), "sh -c " + shlex.quote(attach))
        deadline = time.monotonic() + 10
        while not self._tmux("list-clients", "-F", "#{client_name}").strip():
            if time.monotonic() > deadline:
                raise RuntimeError("the viewer's client did not attach")
            time.sleep(0.02)

    def close(self) -> None:
        """Kills this terminal's own tmux servers and removes its directory."""
        if self._started:
            sockets = ([self.viewer] if self.viewer else []) + [self.socket]
            for socket in sockets:
                subprocess.run(["tmux", "-L", socket, "kill-server"], env=self._env,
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
        """Resizes the program's window, and the viewer's to the same size so
        that its client shows the window whole and nothing besides."""
        self._tmux("resize-window", "-t", "main", "-x", str(columns), "-y", str(rows))
        if self.viewer:
            self._view("resize-window", "-t", "view", "-x", str(columns), "-y", str(rows))
        self.columns, self.rows = columns, rows

    # Reading.

    def screen(self, timeout: float = 5.0) -> Screen:
        """What the terminal shows now. Through the viewer: once it shows what
        the program's pane holds, the same in two captures in a row."""
        if not self.viewer:
            return self._capture(self._tmux, "main")[0]
        deadline = time.monotonic() + timeout
        while True:
            held, lengths = self._capture(self._tmux, "main")
            shown = self._capture(self._view, "view")[0]
            if _shows_all_held(shown, held, lengths) and \
                    self._capture(self._view, "view")[0].cells == shown.cells:
                shown.blank_foregrounds = False
                return shown
            if time.monotonic() > deadline:
                raise AssertionError(f"the viewer did not show what the pane holds within "
                                     f"{timeout}s\nthe pane holds:\n{held.dump()}\n"
                                     f"the viewer shows:\n{shown.dump()}")
            time.sleep(0.01)

    def _capture(self, tmux: Callable[..., str], target: str) -> tuple[Screen, list[int]]:
        out = tmux("capture-pane", "-p", "-e", "-N", "-t", target)
        return _parse_capture(out, self.rows, max(self.columns, COLUMNS))

    def _dump(self) -> str:
        """The screen for a failure message, whatever state the servers are in."""
        try:
            return self.screen(timeout=1.0).dump()
        except (AssertionError, RuntimeError) as failure:
            return f"(no screen: {failure})"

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
                                     + self._dump())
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

    def wait_for_title(self, timeout: float = 10.0, row: Optional[int] = None,
                       column: Optional[int] = None) -> Screen:
        """Waits for the title screen: its version line (see version_line)."""
        return self.wait_for_text(version_line(), timeout, row, column)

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

    def expect_exit(self, status: int = 0, what: str = "exit status",
                    timeout: float = 10.0) -> None:
        """The program ends, within the timeout, with the status."""
        ended = self.exit_status(timeout=timeout)
        if ended != status:
            raise AssertionError(f"{what}: expected {status!r}, got {ended!r}\n" + self._dump())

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
        for _ in range(100):
            for pid in programs_under(shell, Path(self.binary).name):
                return pid
            time.sleep(0.05)
        raise AssertionError("the program's process was not found")

    def _tmux(self, *args: str) -> str:
        """A command to the program's own tmux server."""
        return _tmux_command(self.socket, self._env, args)

    def _view(self, *args: str) -> str:
        """A command to the viewer's server, in a UTF-8 locale whatever the
        program's, so that its client draws the frame as the program does."""
        env = {name: value for name, value in os.environ.items() if name != "TMUX"}
        env["LC_ALL"] = "C.UTF-8"
        return _tmux_command(self.viewer, env, args)


def _tmux_command(socket: str, env: Mapping[str, str], args: Iterable[str]) -> str:
    args = list(args)
    result = subprocess.run(["tmux", "-u", "-L", socket, "-f", "/dev/null", *args],
                            env=env, capture_output=True, text=True,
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


def programs_under(pid: int, name: str) -> list[int]:
    """The processes below pid (at any depth) that run the program `name`."""
    return [child for child in _descendants(pid)
            if _command(child) == name[:15]]  # the kernel keeps 15 characters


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


def resident_kib(pid: int) -> int:
    """The process's resident memory now, in KiB."""
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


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


@contextmanager
def work_directory(prefix: str) -> Iterator[Path]:
    """A fresh directory for a test's files (the program's working directory,
    a printer's file, a wrapper), removed when the block ends, however."""
    directory = Path(tempfile.mkdtemp(prefix=prefix))
    try:
        yield directory
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def _wrapper(binary: str, directory: Path, command: str) -> str:
    """A script in directory, named like the program, that execs command."""
    wrapper = directory / Path(binary).name
    wrapper.write_text(f"#!/bin/sh\nexec {command}\n")
    wrapper.chmod(0o755)
    return str(wrapper)


def under_strace(binary: str, directory: Path, *options: str) -> str:
    """A program of the same name in directory that runs the real one under
    strace with the given options (a fault injected, a call slowed down)."""
    command = ["strace", "-f", "-qq", "-o", "/dev/null", *options, str(Path(binary).resolve())]
    return _wrapper(binary, directory, " ".join(shlex.quote(c) for c in command))


def redirected(binary: str, directory: Path, redirection: str) -> str:
    """A program of the same name in directory that runs the real one with a
    shell redirection: a descriptor closed (1>&-), an output appended to a file."""
    return _wrapper(binary, directory, f"{shlex.quote(str(Path(binary).resolve()))} {redirection}")


def side_by_side(cases: Iterable[tuple[str, Callable[[], T]]]) -> list[T]:
    """Runs the named cases all at once, each in a thread of its own, so that
    their waits (the title pause above all) overlap; returns their results in
    order. Once every case has ended, fails with each failure under its
    case's name: one case's failure neither stops nor hides the others'."""
    cases = list(cases)

    def attempt(case):
        name, body = case
        try:
            return body(), None
        except AssertionError as failure:
            return None, f"{name}: {failure}"
        except Exception:  # a broken case or harness fails too, with its trace
            return None, f"{name}: {traceback.format_exc()}"

    with ThreadPoolExecutor(max(len(cases), 1)) as pool:
        outcomes = list(pool.map(attempt, cases))
    failures = [failure for _, failure in outcomes if failure]
    expect(not failures, "\n\n".join(failures))
    return [result for result, _ in outcomes]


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
    global _under_test
    _under_test = binary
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
