#!/usr/bin/env python3
"""The file listing of 2187 words seen through a pseudo-terminal, side by side
with its floor: a probe in the same kind of pseudo-terminal that, on Enter,
makes the same 53 writes of the same 27045 bytes into a new file, syncs it
and its directory, and answers "Disk write completed.". Runs alternate, so
that both see the same disk and load.

Usage: listing_floor.py BUILD_DIR [RUNS]

Prints the medians and their ratio as "name<TAB>value<TAB>target".
"""
import os
import pty
import select
import statistics
import subprocess
import sys
import tempfile
import time
import tty
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from process_bench import Program, file_listing  # noqa: E402

PROBE = r'''
import os, sys
os.read(0, 1)
# The listing's blocks: 52 full ones and its last 421 bytes.
blocks = [b"x" * 512] * 52 + [b"x" * 421]
fd = os.open("probe.LST", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
for block in blocks:
    os.write(fd, block)
os.fdatasync(fd)
os.close(fd)
directory = os.open(".", os.O_RDONLY)
os.fsync(directory)
os.close(directory)
os.write(1, b"Disk write completed.")
os.read(0, 1)
'''


def probe_once(cwd):
    master, slave = pty.openpty()
    tty.setraw(slave)
    process = subprocess.Popen([sys.executable, "-c", PROBE], stdin=slave, stdout=slave,
                               stderr=slave, cwd=cwd)
    os.close(slave)
    time.sleep(0.2)  # started and waiting for its key
    sent = time.monotonic()
    os.write(master, b"\r")
    seen = b""
    while b"Disk write completed." not in seen:
        select.select([master], [], [], 5)
        seen += os.read(master, 4096)
    done = time.monotonic()
    os.write(master, b"n")
    process.wait(timeout=5)
    os.close(master)
    os.unlink(Path(cwd) / "probe.LST")
    return done - sent


def main():
    build = Path(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    binary = str((build / "lexiphon").resolve())
    program_times, floor_times = [], []
    with tempfile.TemporaryDirectory(prefix="lexiphon-floor-") as cwd:
        for _ in range(runs):
            for name in ("234-5678.LST",):
                path = Path(cwd) / name
                if path.exists():
                    path.unlink()
            elapsed, _ = file_listing(binary, cwd, "2345678")
            program_times.append(elapsed)
            floor_times.append(probe_once(cwd))
    program = statistics.median(program_times) * 1000
    floor = statistics.median(floor_times) * 1000
    print(f"file listing through a pseudo-terminal, Enter to 'Disk write completed.' "
          f"(median of {runs})\t{program:.2f} ms\t")
    print(f"its floor: the same writes and syncs and the round trip, side by side\t"
          f"{floor:.2f} ms\t")
    print(f"ratio\t{program / floor:.2f}\tat most 1.3")


if __name__ == "__main__":
    main()
