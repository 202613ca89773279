#!/usr/bin/env python3
"""Whole-process measurements of the real program in a pseudo-terminal.

Usage: process_bench.py BUILD_DIR

Prints one line per figure as "name<TAB>value<TAB>target". Needs Linux /proc;
the write-call count needs strace and is skipped without it.
"""
import os
import pty
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import fcntl
import time
from pathlib import Path


def version_line(binary):
    """The title screen's line of the release, from the program's --version."""
    answer = subprocess.run([binary, "--version"], capture_output=True, text=True, check=True)
    return "Version " + answer.stdout.split()[1]


class Program:
    def __init__(self, binary, cwd, wrapper=()):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = dict(os.environ, LC_ALL="C.UTF-8", TERM="xterm-256color")
        self.started = time.monotonic()
        self.process = subprocess.Popen(
            [*wrapper, binary], stdin=slave, stdout=slave, stderr=slave, cwd=cwd, env=env,
            start_new_session=True)
        os.close(slave)
        self.output = bytearray()

    def read_until(self, text, timeout=30.0):
        """Reads output until the text appears; returns the time it did."""
        deadline = time.monotonic() + timeout
        needle = text.encode()
        start = len(self.output)
        while needle not in self.output[max(0, start - len(needle)):]:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError(f"no {text!r} in {bytes(self.output[-400:])!r}")
            ready, _, _ = select.select([self.master], [], [], left)
            if ready:
                try:
                    self.output += os.read(self.master, 65536)
                except OSError:
                    break
        return time.monotonic()

    def drain(self, quiet=0.2):
        while True:
            ready, _, _ = select.select([self.master], [], [], quiet)
            if not ready:
                return
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            self.output += chunk

    def type(self, keys):
        os.write(self.master, keys.encode())

    def cpu_ns(self):
        with open(f"/proc/{self.process.pid}/schedstat") as f:
            return int(f.read().split()[0])

    def peak_kib(self):
        with open(f"/proc/{self.process.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return -1

    def finish(self):
        self.type("n")
        try:
            self.process.wait(timeout=10)
        finally:
            if self.process.poll() is None:
                self.process.kill()
            os.close(self.master)


def screen_listing(binary, cwd, digits, stops):
    program = Program(binary, cwd)
    title = program.read_until(version_line(binary))
    start_to_title = title - program.started
    cpu_before = program.cpu_ns()
    program.read_until("phone number")
    pause_cpu = program.cpu_ns() - cpu_before
    program.type(digits)
    program.read_until("rinter")
    program.type("s" + " " * stops)
    program.read_until("another number?")
    program.drain()
    peak = program.peak_kib()
    program.finish()
    return start_to_title, pause_cpu, peak


def file_listing(binary, cwd, digits, wrapper=()):
    program = Program(binary, cwd, wrapper)
    program.read_until("phone number", timeout=60)
    program.type(digits)
    program.read_until("rinter")
    program.type("d")
    program.read_until("LST):")
    program.drain(0.1)
    sent = time.monotonic()
    program.type("\r")
    done = program.read_until("Disk write completed.")
    peak = program.peak_kib()
    program.finish()
    return done - sent, peak


def fdatasync_ms(cwd):
    """What one fdatasync of a listing's size costs on this disk, alone."""
    path = Path(cwd) / "sync.probe"
    with open(path, "wb") as f:
        f.write(b"x" * 27045)
        f.flush()
        start = time.monotonic()
        os.fdatasync(f.fileno())
        return (time.monotonic() - start) * 1000


def write_calls(binary, cwd, digits):
    if shutil.which("strace") is None:
        return None
    log = Path(cwd) / "strace.log"
    file_listing(binary, cwd, digits,
                 ("strace", "-f", "-o", str(log), "-e", "trace=pwrite64,fdatasync"))
    lines = log.read_text().splitlines()
    return (sum("pwrite64(" in line for line in lines),
            sum("fdatasync(" in line for line in lines))


def main():
    build = Path(sys.argv[1])
    binary = str((build / "lexiphon").resolve())
    with tempfile.TemporaryDirectory(prefix="lexiphon-bench-") as cwd:
        title, pause_cpu, peak_many = screen_listing(binary, cwd, "2345678", 16)
        _, _, peak_one = screen_listing(binary, cwd, "1001010", 0)
        elapsed, peak_file = file_listing(binary, cwd, "2345678")
        calls = write_calls(binary, cwd, "3456789")
        rows = [
            ("process start to title screen", f"{title * 1000:.1f} ms", ""),
            ("CPU time during the 5 s title pause", f"{pause_cpu / 1e6:.2f} ms", "< 5 ms"),
            ("Enter to 'Disk write completed.', 2187 words", f"{elapsed * 1000:.2f} ms",
             "< 1 ms + one fdatasync"),
            ("one fdatasync of 27045 bytes, alone", f"{fdatasync_ms(cwd):.2f} ms", ""),
            ("list-file writes / syncs, 2187 words",
             "n/a (no strace)" if calls is None else f"{calls[0]} / {calls[1]}", "53 / 1"),
            ("peak memory, 1 word (screen)", f"{peak_one / 1024:.2f} MiB", "< 4 MiB"),
            ("peak memory, 2187 words (screen)", f"{peak_many / 1024:.2f} MiB", "< 4 MiB"),
            ("peak memory, 2187 words (file)", f"{peak_file / 1024:.2f} MiB", "< 4 MiB"),
        ]
        for name, value, target in rows:
            print(f"{name}\t{value}\t{target}")


if __name__ == "__main__":
    main()
