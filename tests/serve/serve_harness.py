"""What the tests of `lexiphon serve` share: a small dictionary of their own
in scowl's layout (never the system's lists, so that every answer is
exact), the real server started on a free port of the loopback, its log
read as it comes, and its end by a signal.

A test built on run() exits 0 when it passes, 1 when it fails and 77 when
the machine lacks what it needs."""

from __future__ import annotations

import http.client
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback
from pathlib import Path
from typing import Callable, Optional

SKIP = 77

# A few words of a few classes, as scowl keeps them.
SCOWL = {
    "english-words.10": "a\ni\nmy\nflower\nflowers\nlower\nlowers\nwar\nzap\ngot\njunk\nquit\n"
                        "now\nsuit\nask\napple\npaint\npainter\nbeg\nlost\nshit\n",
    "english-words.20": "cash\nbash\nover\n",
    "english-words.35": "mow\nfilm\nfilms\n",
    "english-words.95": "elm\nyeps\n",
    "english-upper.50": "Gary\nTony\n",
}


class Failure(Exception):
    pass


def expect(condition: bool, message: str) -> None:
    if not condition:
        raise Failure(message)


def expect_equal(got, wanted, what: str) -> None:
    if got != wanted:
        raise Failure(f"{what}:\n  got    {got!r}\n  wanted {wanted!r}")


class Skip(Exception):
    pass


def write_scowl(directory: Path) -> Path:
    directory.mkdir(parents=True, exist_ok=True)
    for name, text in SCOWL.items():
        (directory / name).write_text(text, encoding="latin-1")
    return directory


def command(binary: str, dictionary: Path, *args: str, stdin: str = "") -> tuple[int, str, str]:
    """The command line's answer, to hold the server's against."""
    words = ["--dict", str(dictionary)] if args[0] in ("words", "rank") else []
    done = subprocess.run([binary, *args[:1], *words, *args[1:]],
                          input=stdin.encode(), capture_output=True, timeout=30)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


class Server:
    """`lexiphon serve` on a port of its own, its standard error read line by
    line: the first line names the address, each later one a request."""

    def __init__(self, binary: str, dictionary: Path, *args: str,
                 listen: str = "127.0.0.1:0") -> None:
        self.process = subprocess.Popen(
            [binary, "serve", "--dict", str(dictionary), "--listen", listen, *args],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.lines: list[str] = []
        self._ready = threading.Event()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        if not self._ready.wait(20):
            self.process.kill()
            raise Failure(f"the server did not start: {self.lines}")
        started = re.search(r"serving (http://(\[[^\]]+\]|[^:/]+):(\d+)/)", self.lines[0])
        if started is None:
            self.process.wait(10)
            raise Failure(f"the server did not start: {self.lines}")
        self.url = started.group(1)
        self.host = started.group(2).strip("[]")
        self.port = int(started.group(3))

    def _read(self) -> None:
        for raw in self.process.stderr:
            self.lines.append(raw.decode(errors="replace").rstrip("\n"))
            self._ready.set()
        self._ready.set()

    def log(self) -> list[str]:
        """The request lines so far."""
        return [line for line in self.lines[1:] if not line.startswith("lexiphon:")]

    def wait_for_log(self, predicate: Callable[[str], bool], timeout: float = 10) -> str:
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            for line in self.log():
                if predicate(line):
                    return line
            time.sleep(0.05)
        raise Failure(f"no such line in the log: {self.log()[-10:]}")

    def request(self, method: str, path: str, body: Optional[bytes] = None,
                headers: Optional[dict] = None, timeout: float = 10):
        """One request on a connection of its own: (status, headers, body)."""
        connection = http.client.HTTPConnection(self.host, self.port, timeout=timeout)
        try:
            connection.request(method, path, body=body, headers=headers or {})
            response = connection.getresponse()
            return response.status, dict(response.getheaders()), response.read()
        finally:
            connection.close()

    def json(self, method: str, path: str, body: Optional[bytes] = None):
        status, _, data = self.request(method, path, body)
        return status, json.loads(data)

    def stop(self, sig: int = signal.SIGTERM, timeout: float = 20) -> int:
        if self.process.poll() is None:
            self.process.send_signal(sig)
        status = self.process.wait(timeout)
        self._reader.join(5)
        return status

    def __enter__(self) -> "Server":
        return self

    def __exit__(self, *exc) -> None:
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(10)


def run(test: Callable[[str, Path], None]) -> None:
    """Runs test(binary, dictionary) with a fresh dictionary and exits."""
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} LEXIPHON-BINARY")
    try:
        with tempfile.TemporaryDirectory(prefix="lexiphon-serve-") as scratch:
            test(sys.argv[1], write_scowl(Path(scratch) / "scowl"))
    except Skip as skip:
        print(f"SKIP: {skip}")
        sys.exit(SKIP)
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
    except Exception:
        traceback.print_exc()
        sys.exit(1)
    print("PASS")
    sys.exit(0)
