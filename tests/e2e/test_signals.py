#!/usr/bin/env python3
"""SIGTERM and SIGHUP in the middle of a file listing, and the pane killed.

The list file is a FIFO whose reader is this test, its pipe cut down to one
page: the listing of 555-2345 (27045 bytes) cannot fit, so the program is
really in the middle, blocked in a write, when the signal comes. Cases:

- stalled: the reader takes nothing; the signal finds the program blocked.
- slow: the reader takes 512 bytes every 20 ms; the signal comes right after
  the read that emptied a page of the pipe, while the program is busy
  writing the next page byte by byte.
- recovery: the program is stopped, the pipe drained and the reader gone, so
  the next write fails (EPIPE) and the disk recovery screen waits with the
  list file open; the signal comes there.
- pane killed, server killed: tmux hangs the terminal up (SIGHUP) while the
  program is blocked in the write.
- printer: the printer redirected to such a FIFO, stalled; the printer waits
  up to 10 seconds for a device that takes nothing, but a signal ends the
  wait at once.
- disk recovery: the list file on disk, its second block refused with EIO
  (strace's fault injection, the one way to fail a write to a disk file at
  an exact point); the disk recovery screen waits with the file open and
  512 bytes held back in its buffer. After the signal the file holds the
  listing exactly up to the last output operation that completed: the bytes
  held back went to the disk, those of the failed operation did not.

Each time the program ends by the signal, the reader sees the end of the
file, and what it got is exactly the start of the listing: every byte the
program produced and nothing else. Where the pane lives on, the terminal's
modes are back (stty shows echo and icanon), the cursor is shown and the last
screen stays. No lexiphon process is left running in the test's directory.
"""
from __future__ import annotations

import fcntl
import os
import shutil
import signal
import struct
import sys
import tempfile
import termios
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import (BOX, RECORD_MODES, Terminal, expect, expect_equal,  # noqa: E402
                     expect_modes_restored, run, side_by_side, under_strace)
from listing import (DISK_UNIDENTIFIED, at, display, enter_number, file_listing,  # noqa: E402
                     frame_row, printout, words)

DIGITS = "5552345"
LISTING = file_listing(DIGITS)
LISTING_WORDS = words(DIGITS)
PIPE_BYTES = 4096
WRITING = at(3, "Writing to LIST.LST.  One minute, please . . .")
UNIDENTIFIED = at(4, DISK_UNIDENTIFIED[12])


class ListFifo:
    """A FIFO named LIST.LST in a directory, read by the test. The program
    can open its writing end only while this reader is there."""

    def __init__(self, directory: Path):
        self.path = directory / "LIST.LST"
        os.mkfifo(self.path)
        self.fd = os.open(self.path, os.O_RDONLY | os.O_NONBLOCK)
        self.capacity = fcntl.fcntl(self.fd, fcntl.F_SETPIPE_SZ, PIPE_BYTES)
        self.data = bytearray()

    def queued(self) -> int:
        """Bytes written into the pipe and not yet read."""
        if self.fd < 0:
            return 0
        answer = fcntl.ioctl(self.fd, termios.FIONREAD, struct.pack("i", 0))
        return struct.unpack("i", answer)[0]

    def read(self, limit: int = 1 << 16) -> bool:
        """Takes what is there (up to limit bytes); False at the end of the
        file, that is once the writer has closed its end."""
        try:
            chunk = os.read(self.fd, limit)
        except BlockingIOError:
            return True
        self.data += chunk
        return chunk != b""

    def drain(self) -> None:
        while self.queued() > 0:
            self.read()

    def read_to_end(self, timeout: float = 10.0) -> bool:
        deadline = time.monotonic() + timeout
        while self.read():
            if time.monotonic() > deadline:
                return False
            time.sleep(0.02)
        return True

    def close(self) -> None:
        if self.fd >= 0:
            os.close(self.fd)
            self.fd = -1


def programs_in(directory: Path, binary: str) -> list[int]:
    """Processes of the program whose working directory is the given one."""
    found = []
    name = Path(binary).name[:15]
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            if ((entry / "comm").read_text().strip() == name
                    and Path(os.readlink(entry / "cwd")) == directory):
                found.append(int(entry.name))
        except OSError:
            continue
    return found


def expect_gone(term: Terminal, pid: int, what: str, timeout: float = 10.0) -> None:
    # Polled here, not through the terminal: its tmux server may be gone.
    deadline = time.monotonic() + timeout
    while Path(f"/proc/{pid}").exists() and time.monotonic() < deadline:
        time.sleep(0.05)
    left = programs_in(term.cwd.resolve(), term.binary)
    expect(left == [], f"{what}: lexiphon processes left running: {left}")


def kill_leftovers(term: Terminal) -> None:
    """A program that did not end is killed, so that a failing run leaves
    nothing behind."""
    for pid in programs_in(term.cwd.resolve(), term.binary):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def start_listing(term: Terminal, fifo: ListFifo) -> int:
    """Starts the file listing into the FIFO and waits until the pipe is
    full, so that the program waits in a write; returns its pid."""
    enter_number(term, DIGITS, first=True)
    term.type("d")
    term.wait_for_text("Select a file name", row=13, column=3)
    term.type("list.lst")
    term.press("Enter")
    term.wait_for(lambda: fifo.queued() >= fifo.capacity, 10, "the pipe filled by the listing")
    return term.program_pid()


def expect_prefix(fifo: ListFifo, what: str, exact: int | None = None) -> None:
    got = bytes(fifo.data)
    expect(0 < len(got) < len(LISTING), f"{what}: {len(got)} bytes arrived, expected part of "
           f"the {len(LISTING)}")
    expect(LISTING.startswith(got), f"{what}: the bytes that arrived are not the start of the "
           f"listing (they end with {got[-40:]!r})")
    if exact is not None:
        expect_equal(len(got), exact, f"{what}: bytes that arrived")


def expect_restored(term: Terminal, sig: int, what: str) -> None:
    expect_equal(term.exit_status(timeout=10), 128 + sig, f"{what}: exit status")
    expect_modes_restored(term, what)
    expect(term.cursor().visible, f"{what}: cursor visible again")


def stalled(term: Terminal, fifo: ListFifo, sig: int) -> None:
    what = f"{signal.Signals(sig).name} while blocked in a write"
    pid = start_listing(term, fifo)
    time.sleep(0.2)  # blocked for a while, not just arrived there
    os.kill(pid, sig)
    expect_restored(term, sig, what)
    # Read only now: a read before the program had acted on the signal would
    # make room for one more byte. The pipe was full, so every byte the
    # program wrote is there, and it wrote nothing more at its end.
    expect(fifo.read_to_end(), f"{what}: the list file was never closed", term.screen())
    expect_prefix(fifo, what, exact=fifo.capacity)
    screen = term.screen()
    expect_equal(frame_row(screen, 13), WRITING, f"{what}: row 13 of the last screen", screen)
    expect_equal(screen.cell(5, 1).char, BOX["top_left"], f"{what}: the last screen stays",
                 screen)
    expect_gone(term, pid, what)


def slow(term: Terminal, fifo: ListFifo, sig: int) -> None:
    what = f"{signal.Signals(sig).name} with a slow reader"
    pid = start_listing(term, fifo)
    # A page of the pipe is freed only once all of it has been read: the
    # writer then fills the next one, 4096 writes of one byte.
    pages = 3
    for _ in range(pages * fifo.capacity // 512):
        time.sleep(0.02)
        fifo.read(512)
    os.kill(pid, sig)
    expect_restored(term, sig, what)
    expect(fifo.read_to_end(), f"{what}: the list file was never closed", term.screen())
    expect_prefix(fifo, what)
    # The program stopped at once: at most the page it was filling (and a
    # byte that a read let through before the signal was acted on).
    expect(len(fifo.data) <= (pages + 1) * fifo.capacity + 1,
           f"{what}: {len(fifo.data)} bytes, the program wrote on after the signal")
    expect_gone(term, pid, what)


def break_off(term: Terminal, fifo: ListFifo, pid: int) -> None:
    """The reader goes away while the program waits in a write, which then
    fails (EPIPE), and waits for the disk recovery screen. Stopped, the
    program cannot add a byte while the pipe is emptied, so the reader has
    all it wrote."""
    os.kill(pid, signal.SIGSTOP)
    term.wait_for(lambda: Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
                  == "T", 5, "the program stopped")
    fifo.drain()
    fifo.close()
    os.kill(pid, signal.SIGCONT)
    term.wait_for_text(UNIDENTIFIED.strip(), row=12, column=4)


def recovery(term: Terminal, fifo: ListFifo, sig: int) -> None:
    what = f"{signal.Signals(sig).name} on the recovery screen"
    pid = start_listing(term, fifo)
    break_off(term, fifo, pid)
    screen = term.screen()
    links = [os.readlink(f"/proc/{pid}/fd/{fd}") for fd in os.listdir(f"/proc/{pid}/fd")]
    expect(str(fifo.path.resolve()) in links, f"{what}: the list file is open: {links}", screen)
    os.kill(pid, sig)
    expect_restored(term, sig, what)
    expect_prefix(fifo, what, exact=fifo.capacity)
    after = term.screen()
    expect_equal(frame_row(after, 12), UNIDENTIFIED, f"{what}: the recovery screen stays", after)
    expect_gone(term, pid, what)


def pane_killed(term: Terminal, fifo: ListFifo, command: str) -> None:
    what = f"tmux {command} while blocked in a write"
    pid = start_listing(term, fifo)
    command_args = ["kill-pane", "-t", "main"] if command == "kill-pane" else ["kill-server"]
    try:
        term._tmux(*command_args)
    except RuntimeError:
        pass  # the server may be gone before it answers
    expect_gone(term, pid, what)
    expect(fifo.read_to_end(), f"{what}: the list file was never closed")
    expect_prefix(fifo, what, exact=fifo.capacity)


def printer(term: Terminal, fifo: ListFifo, sig: int) -> None:
    what = f"{signal.Signals(sig).name} while the printer takes nothing"
    enter_number(term, DIGITS, first=True)
    term.type("p")
    term.wait_for(lambda: fifo.queued() >= fifo.capacity, 10, "the pipe filled by the printer")
    time.sleep(0.2)
    pid = term.program_pid()
    os.kill(pid, sig)
    # Well before the printer would give up on its own.
    expect_equal(term.exit_status(timeout=3), 128 + sig, f"{what}: exit status within 3 s")
    expect_restored(term, sig, what)
    expect(fifo.read_to_end(), f"{what}: the printer was never closed", term.screen())
    got = bytes(fifo.data)
    expect(printout(DIGITS).startswith(got) and len(got) == fifo.capacity,
           f"{what}: {len(got)} bytes printed, expected the first {fifo.capacity}")
    expect_gone(term, pid, what)


def operation_ends(digits: str) -> list[int]:
    """Where each output operation of a file listing ends, in bytes: the
    header's two parts, the empty line, letters 1 to 4 and 5 to 7 (with the
    five blanks) of every word, the line end after every sixth word."""
    count = len(LISTING_WORDS)
    first = f"Here are the {count} words representing telephone "
    ends = [len(first), len(first) + len(f"number {display(digits)}:") + 2]
    ends.append(ends[-1] + 2)
    for n in range(1, count + 1):
        ends += [ends[-1] + 4, ends[-1] + 12]
        if n % 6 == 0:
            ends.append(ends[-1] + 2)
    return ends


def injecting(binary: str, directory: Path) -> str:
    """The program with its second pwrite failing with EIO."""
    return under_strace(binary, directory, "-e", "trace=pwrite64",
                        "-e", "inject=pwrite64:error=EIO:when=2")


def disk_recovery(term: Terminal, fifo: ListFifo, sig: int) -> None:
    what = f"{signal.Signals(sig).name} on the disk recovery screen"
    enter_number(term, DIGITS, first=True)
    term.type("d")
    term.wait_for_text("Select a file name", row=13, column=3)
    term.press("Enter")
    screen = term.wait_for_text(UNIDENTIFIED.strip(), row=12, column=4)
    path = term.dir / f"{display(DIGITS)}.LST"
    pid = term.program_pid()
    links = [os.readlink(f"/proc/{pid}/fd/{fd}") for fd in os.listdir(f"/proc/{pid}/fd")]
    expect(str(path.resolve()) in links, f"{what}: the list file is open: {links}", screen)
    expect_equal(path.stat().st_size, 512, f"{what}: the first block on the disk")
    os.kill(pid, sig)
    expect_restored(term, sig, what)
    # The second block was refused when its 513th byte came: the operation
    # that brought that byte failed, everything before it was produced.
    produced = max(end for end in operation_ends(DIGITS) if end <= 1024)
    expect_prefix_bytes(path.read_bytes(), LISTING[:produced], f"{what}: {path.name}")
    expect_gone(term, pid, what)


def expect_prefix_bytes(got: bytes, expected: bytes, what: str) -> None:
    expect(got == expected, f"{what}: {len(got)} bytes, expected the first {len(expected)} of "
           f"the listing; the file ends with {got[-40:]!r}")


CASES = [
    (stalled, signal.SIGTERM), (stalled, signal.SIGHUP),
    (slow, signal.SIGTERM), (slow, signal.SIGHUP),
    (recovery, signal.SIGTERM), (recovery, signal.SIGHUP),
    (pane_killed, "kill-pane"), (pane_killed, "kill-server"),
    (printer, signal.SIGTERM),
    (disk_recovery, signal.SIGTERM), (disk_recovery, signal.SIGHUP),
]


def test(binary):
    cases = CASES
    wrappers = Path(tempfile.mkdtemp(prefix="lexiphon-e2e-strace-"))
    if shutil.which("strace") is None:
        print("note: strace is not installed; the disk recovery cases are left out")
        cases = [c for c in CASES if c[0] is not disk_recovery]
    # One terminal per case, made here (their names are counted), run side
    # by side: each pays the title pause.
    terms = [Terminal(injecting(binary, wrappers) if case is disk_recovery else binary,
                      after=RECORD_MODES,
                      env={"LEXIPHON_LPT1": "LIST.LST"} if case is printer else None)
             for case, _ in cases]

    def one(case, argument, term):
        fifo = ListFifo(term.dir)
        try:
            with term:
                try:
                    case(term, fifo, argument)
                finally:
                    kill_leftovers(term)
        finally:
            fifo.close()

    try:
        side_by_side((f"{case.__name__} {argument}",
                      lambda case=case, argument=argument, term=term: one(case, argument, term))
                     for (case, argument), term in zip(cases, terms))
    finally:
        shutil.rmtree(wrappers, ignore_errors=True)


if __name__ == "__main__":
    run(test)
