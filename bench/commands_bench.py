#!/usr/bin/env python3
"""Whole-process measurements of `lexiphon list`, `words` and `number`,
side by side with cat and grep on the same machine in the same run.

Usage: commands_bench.py BUILD_DIR

Prints one line per figure as "name<TAB>value<TAB>target". Each time is the
median of runs that alternate between the program and what it is measured
against; the peak memory is the process's largest resident size as GNU time
reports it (a child forked from this Python would count Python's pages).
Needs /usr/share/dict/words (Debian's wamerican) and /usr/bin/time, which
tools/deps installs.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

DICTIONARY = "/usr/share/dict/words"
RUNS = 31


def wall(command, stdin_path=None):
    with open(stdin_path or os.devnull, "rb") as stdin:
        started = time.perf_counter()
        subprocess.run(command, stdin=stdin, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        return time.perf_counter() - started


def peak_kib(command, stdin_path=None, shell_tail=""):
    """The command's peak resident KiB under GNU time; shell_tail pipes its
    output on (" | head -c N")."""
    with tempfile.NamedTemporaryFile(prefix="lexiphon-peak-") as report:
        line = " ".join(f"'{part}'" for part in command)
        script = f"/usr/bin/time -f %M -o {report.name} {line}{shell_tail or ' >/dev/null'}"
        with open(stdin_path or os.devnull, "rb") as stdin:
            subprocess.run(["sh", "-c", script], stdin=stdin, stderr=subprocess.DEVNULL,
                           check=False)
        return int(Path(report.name).read_text().split()[-1])


def side_by_side(ours, theirs, stdin_path=None):
    """Median wall times of both, run in turn, and our peak memory."""
    mine, other = [], []
    for _ in range(RUNS):
        mine.append(wall(ours, stdin_path))
        other.append(wall(theirs, stdin_path))
    return statistics.median(mine), statistics.median(other), peak_kib(ours, stdin_path)


def dictionary_reads(binary, command, numbers_path):
    """How often the process opens the dictionary, and its time, for 10,000
    numbers read from the standard input."""
    if shutil.which("strace") is None:
        return None
    log = Path(numbers_path).with_suffix(".strace")
    with open(numbers_path, "rb") as numbers:
        subprocess.run(["strace", "-f", "-qq", "-o", str(log), "-e", "trace=openat",
                        binary, *command], stdin=numbers, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
    return sum(DICTIONARY in line or "american-english" in line
               for line in log.read_text().splitlines())


def ms(seconds):
    return f"{seconds * 1000:.2f} ms"


def mib(kib):
    return f"{kib / 1024:.2f} MiB"


def main():
    build = Path(sys.argv[1])
    binary = str((build / "lexiphon").resolve())
    if not Path(DICTIONARY).exists() or not Path("/usr/bin/time").exists():
        print(f"no {DICTIONARY} or /usr/bin/time: tools/deps installs them", file=sys.stderr)
        sys.exit(77)
    rows = []
    grep = ["grep", "-c", ".", DICTIONARY]
    with tempfile.TemporaryDirectory(prefix="lexiphon-bench-") as directory:
        listing = Path(directory) / "list.txt"
        thirteen = "234-567-892-3456"
        with open(listing, "wb") as out:
            subprocess.run([binary, "list", thirteen], stdout=out, check=True)
        lines = listing.read_bytes().count(b"\n")
        ours, cat, peak = side_by_side([binary, "list", thirteen], ["cat", str(listing)])
        rows.append((f"list of 13 letter digits ({lines:,} lines, "
                     f"{listing.stat().st_size:,} bytes) into /dev/null, against cat of them",
                     f"{ms(ours)} / {ms(cat)} = {ours / cat:.2f} times", "at most 2 times"))
        endless = peak_kib([binary, "list", "2345678923456789234-5"],
                           shell_tail=" | head -c 100000000 >/dev/null")
        rows.append(("peak memory: that list / a 20-digit one (3^20 lines) that its reader "
                     "leaves after 100 MB", f"{mib(peak)} / {mib(endless)}", "< 4 MiB"))
        for digits, target, memory in (("724-683-7228", 3, 12), ("7246837228-2345678923", 10, 16)):
            ours, grepped, peak = side_by_side([binary, "words", digits], grep)
            places = sum(c.isdigit() for c in digits)
            rows.append((f"words of {places} digits, the whole list, against grep -c .",
                         f"{ms(ours)} / {ms(grepped)} = {ours / grepped:.2f} times",
                         f"at most {target} times"))
            rows.append((f"peak memory, words of {places} digits", mib(peak), f"< {memory} MiB"))
        numbers = Path(directory) / "numbers.txt"
        numbers.write_text("".join(f"724-{n:07d}\n" for n in range(10000)))
        for command in (["words"], ["number"]):
            ours, _, peak = side_by_side([binary, *command], ["true"], str(numbers))
            opened = dictionary_reads(binary, command, str(numbers))
            opens = "n/a (no strace)" if opened is None else f"dictionary opened {opened} times"
            rows.append((f"{command[0]} on 10,000 numbers from the standard input",
                         f"{ms(ours)}, {mib(peak)}, {opens}",
                         "read once" if command == ["words"] else ""))
    for name, value, target in rows:
        print(f"{name}\t{value}\t{target}")


if __name__ == "__main__":
    main()
