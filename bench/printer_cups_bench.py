#!/usr/bin/env python3
"""Printing through CUPS, measured on a private cupsd (tests/cups): the time
from the P key to "Printing completed." for the 2187 words of 234-5678, seen
through a pseudo-terminal, and until the printer (the tests' backend) has the
whole job. The median of five printouts, each in a program of its own.

Usage: printer_cups_bench.py BUILD_DIR

Prints one line per figure as "name<TAB>value<TAB>target"; needs root and
Debian's cups-daemon, and says so instead where they are missing.
"""
import os
import statistics
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "bench"))
sys.path.insert(0, str(ROOT / "tests" / "cups"))
from process_bench import Program  # noqa: E402
import private_cups  # noqa: E402

PRINTOUT_BYTES = 27042


def printout(binary, cwd, cups, jobs_before):
    program = Program(binary, cwd)
    program.read_until("phone number", timeout=60)
    program.type("2345678")
    program.read_until("rinter")
    program.drain(0.1)
    pressed = time.monotonic()
    program.type("p")
    completed = program.read_until("Printing completed.")
    while len(cups.jobs("office")) == jobs_before:
        time.sleep(0.001)
    printed = time.monotonic()
    program.finish()
    job = cups.jobs("office")[-1]
    if len(job) != PRINTOUT_BYTES:
        raise AssertionError(f"the job holds {len(job)} bytes, not {PRINTOUT_BYTES}")
    return completed - pressed, printed - pressed


def main():
    binary = str((Path(sys.argv[1]) / "lexiphon").resolve())
    if os.geteuid() != 0 or not all(
            private_cups.shutil.which(tool) for tool in ("cupsd", "lpadmin")):
        print("P to 'Printing completed.', 2187 words, CUPS\tn/a (needs root and cups-daemon)\t")
        return
    with private_cups.PrivateCups() as cups, tempfile.TemporaryDirectory() as cwd:
        cups.add_queue("office", default=True)
        os.environ.update(cups.env)
        os.environ.pop("LEXIPHON_LPT1", None)
        runs = [printout(binary, cwd, cups, n) for n in range(5)]
    completed = statistics.median(r[0] for r in runs)
    printed = statistics.median(r[1] for r in runs)
    print(f"P to 'Printing completed.', 2187 words, CUPS\t{completed * 1000:.1f} ms\t")
    print(f"P to the whole job at the printer's backend\t{printed * 1000:.0f} ms\t")


if __name__ == "__main__":
    main()
