#!/usr/bin/env python3
"""Signals after the first while a list file is being written: none of them
cuts the listing short. The list file is on disk, its writes slowed by a shim
(LD_PRELOAD, built with the tests: every block waits 40 ms), so that the
signals surely come in the middle of the listing of 555-2345 (27045 bytes).

- terminal closed: the program started from an interactive bash in a
  pseudo-terminal, whose master side is then closed, as a terminal window is
  closed: bash passes the hang-up on to its job, and the kernel sends one
  more.
- repeated: two SIGTERMs in a row; SIGHUP, SIGTERM and SIGINT in a row.

Each time the list file ends up whole, byte for byte, and the program ends
once it is written and closed; where the terminal lives on, by the first
signal (its exit status), with the terminal's modes back and the cursor
shown. No lexiphon process is left running.
"""
from __future__ import annotations

import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import sys
import termios
import threading
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import (RECORD_MODES, SKIP, Terminal, expect, expect_equal,  # noqa: E402
                     expect_modes_restored, programs_under, run, work_directory)
from listing import display, enter_number, file_listing  # noqa: E402

DIGITS = "5552345"
LISTING = file_listing(DIGITS)
LIST_FILE = f"{display(DIGITS)}.LST"


def shim(binary: str) -> str:
    """The shim's path: as CTest gives it, else where the build of the
    program puts it."""
    given = os.environ.get("LEXIPHON_SLOW_WRITES")
    path = Path(given) if given else Path(binary).parent / "tests/e2e/liblexiphon_slow_writes.so"
    if not path.exists():
        print(f"SKIP: no slow-writes shim at {path} (LEXIPHON_SLOW_WRITES names it)")
        sys.exit(SKIP)
    return str(path.resolve())


def wait_for(condition, timeout: float, what: str) -> None:
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout}s waiting for {what}")
        time.sleep(0.02)


def size(path: Path) -> int:
    try:
        return path.stat().st_size
    except FileNotFoundError:
        return -1


def in_the_middle(path: Path) -> bool:
    """Some blocks of the listing are on the disk, most are still to come."""
    return 1024 <= size(path) <= len(LISTING) // 2


def expect_whole(path: Path, what: str) -> None:
    got = path.read_bytes() if path.exists() else b""
    expect(got == LISTING, f"{what}: the list file holds {len(got)} bytes, expected the whole "
           f"listing of {len(LISTING)}" + ("" if LISTING.startswith(got) else
                                           ", and they are not its start"))


def alive(pid: int) -> bool:
    try:
        state = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
    except OSError:
        return False
    return state != "Z"


def terminal_closed(binary: str, slow: str) -> None:
    what = "terminal closed under an interactive bash"
    with work_directory("lexiphon-e2e-hangup-") as directory:
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(directory),
               "TERM": "xterm-256color", "LC_ALL": "C.UTF-8", "PS1": "$ "}
        shell, master = pty.fork()
        if shell == 0:
            os.chdir(directory)
            os.execvpe("bash", ["bash", "--norc", "--noprofile", "-i"], env)
        fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        shown = bytearray()
        stop = threading.Event()

        def read_terminal() -> None:
            # What the terminal shows is read all the time, as a terminal
            # does, so that no write to it ever waits. A read is never left
            # blocked: closing the master while a read holds it would not
            # hang the terminal up until that read returned.
            while not stop.is_set():
                if not select.select([master], [], [], 0.02)[0]:
                    continue
                try:
                    chunk = os.read(master, 65536)
                except OSError:
                    return
                if not chunk:
                    return
                shown.extend(chunk)

        reader = threading.Thread(target=read_terminal, daemon=True)
        reader.start()
        program = []
        try:
            os.write(master, f"LD_PRELOAD={slow} {binary}\r".encode())
            wait_for(lambda: bool(programs_under(shell, Path(binary).name)), 10,
                     "the program started by bash")
            program = programs_under(shell, Path(binary).name)
            wait_for(lambda: b"Please type in the phone number:" in shown, 15, "the work screen")
            os.write(master, DIGITS.encode())
            wait_for(lambda: b"Send output to" in shown, 10, "the menu")
            os.write(master, b"d")
            # "Se" of "Send output to" stays on the screen: only the rest is sent.
            wait_for(lambda: b"lect a file name" in shown, 10, "the file name asked")
            os.write(master, b"\r")
            path = directory / LIST_FILE
            wait_for(lambda: in_the_middle(path), 10, "the listing under way")
            stop.set()
            reader.join()
            os.close(master)
            master = -1
            wait_for(lambda: not alive(program[0]), 30, "the program to end")
            expect_whole(path, what)
        finally:
            stop.set()
            reader.join()
            if master >= 0:
                os.close(master)
            for pid in program + [shell]:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            try:
                os.waitpid(shell, 0)
            except ChildProcessError:
                pass


def repeated(binary: str, slow: str, signals: list[int]) -> None:
    names = ", ".join(signal.Signals(s).name for s in signals)
    what = f"{names} in a row"
    with Terminal(binary, after=RECORD_MODES, env={"LD_PRELOAD": slow}) as term:
        enter_number(term, DIGITS, first=True)
        term.type("d")
        term.wait_for_text("Select a file name", row=13, column=3)
        term.press("Enter")
        path = term.dir / LIST_FILE
        term.wait_for(lambda: in_the_middle(path), 10, "the listing under way")
        pid = term.program_pid()
        try:
            for sig in signals:
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    break  # ended by one of them; the checks below tell how
                # Each its own delivery: two of a kind sent at once would
                # arrive as one.
                time.sleep(0.1)
            expect_equal(term.exit_status(timeout=20), 128 + signals[0],
                         f"{what}: exit status (the first signal)")
            expect_whole(path, what)
            expect_modes_restored(term, what)
            expect(term.cursor().visible, f"{what}: cursor visible again")
        finally:
            if alive(pid):
                os.kill(pid, signal.SIGKILL)


CASES = [
    ("terminal closed", lambda binary, slow: terminal_closed(binary, slow)),
    ("two SIGTERMs", lambda binary, slow: repeated(binary, slow, [signal.SIGTERM] * 2)),
    ("SIGHUP, SIGTERM, SIGINT", lambda binary, slow: repeated(
        binary, slow, [signal.SIGHUP, signal.SIGTERM, signal.SIGINT])),
]


def test(binary):
    if shutil.which("bash") is None:
        print("SKIP: bash is not installed")
        sys.exit(SKIP)
    binary = str(Path(binary).resolve())
    slow = shim(binary)

    def one(case):
        name, body = case
        try:
            body(binary, slow)
            return None
        except AssertionError as failure:
            return f"{name}: {failure}"

    # Side by side: each pays the title pause.
    with ThreadPoolExecutor(len(CASES)) as pool:
        failures = [f for f in pool.map(one, CASES) if f]
    expect(not failures, "\n\n".join(failures))


if __name__ == "__main__":
    run(test)
