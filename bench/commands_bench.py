#!/usr/bin/env python3
"""Whole-process measurements of `lexiphon list`, `words`, `rank` and
`number`, side by side with cat, grep, tr and letterize on the same machine
in the same run, on Debian's scowl lists (the default dictionary).

Usage: commands_bench.py BUILD_DIR [--baseline BINARY]

Prints one line per figure as "name<TAB>value<TAB>target". Each time is the
median of runs that alternate between the program and what it is measured
against; the peak memory is the process's largest resident size as GNU time
reports it (a child forked from this Python would count Python's pages).
With --baseline, the million numbers of `words --max 1` are also run by that
older build of the program, as the ratio's other side. Needs scowl, letterize
and /usr/bin/time, which tools/deps installs.
"""
import hashlib
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SCOWL = Path("/usr/share/dict/scowl")
LISTS = [f"{spelling}-{kind}" for kind in ("words", "upper", "proper-names", "abbreviations")
         for spelling in ("english", "american")]
RUNS = 31
LONG_RUNS = 3  # for the runs of a million numbers


def scowl_files():
    return sorted(str(f) for name in LISTS for f in SCOWL.glob(f"{name}.*")
                  if f.suffix[1:].isdigit())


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


def side_by_side(ours, theirs, stdin_path=None, runs=RUNS):
    """Median wall times of both, run in turn, and our peak memory."""
    mine, other = [], []
    for _ in range(runs):
        mine.append(wall(ours, stdin_path))
        other.append(wall(theirs, stdin_path))
    return statistics.median(mine), statistics.median(other), peak_kib(ours, stdin_path)


def digest(command, stdin_path):
    with open(stdin_path, "rb") as stdin:
        out = subprocess.run(command, stdin=stdin, capture_output=True, check=False).stdout
    return hashlib.sha256(out).hexdigest()


def dictionary_opens(binary, command, numbers_path):
    """How often the process opens a dictionary file for numbers read from
    the standard input."""
    if shutil.which("strace") is None:
        return None
    log = Path(numbers_path).with_suffix(".strace")
    with open(numbers_path, "rb") as numbers:
        subprocess.run(["strace", "-f", "-qq", "-o", str(log), "-e", "trace=openat",
                        binary, *command], stdin=numbers, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
    return sum("english-words.10" in line for line in log.read_text().splitlines())


def ms(seconds):
    return f"{seconds * 1000:.2f} ms"


def mib(kib):
    return f"{kib / 1024:.2f} MiB"


def ratio(ours, theirs):
    return f"{ms(ours)} / {ms(theirs)} = {ours / theirs:.2f} times"


def one_number(binary, rows):
    files = scowl_files()
    for digits in ("724-683-7228",):
        ours, cat, peak = side_by_side([binary, "words", digits], ["cat", *files])
        rows.append(("words of 10 digits, the whole process, against cat of scowl's lists",
                     ratio(ours, cat), "at most 3 times"))
        ours, grepped, _ = side_by_side([binary, "words", digits], ["grep", "-c", ".", *files])
        rows.append(("the same against grep -c . of the lists", ratio(ours, grepped),
                     "at most 2 times"))
        rows.append(("peak memory, words of 10 digits", mib(peak), "< 12 MiB"))
        # What no reading of the dictionary can save: the process's start
        # (its libraries loaded and set up) and its end.
        started, grepped, _ = side_by_side([binary, "--version"], ["grep", "-c", ".", *files])
        rows.append(("of that, the process's start alone (--version) against the same grep",
                     ratio(started, grepped), "(the floor of the figure above)"))


def batches(binary, baseline, directory, rows):
    rng = random.Random(29)
    million = directory / "million.txt"
    million.write_text("".join("".join(rng.choice("0123456789") for _ in range(10)) + "\n"
                               for _ in range(1_000_000)))
    cores = len(os.sched_getaffinity(0))
    one = [binary, "words", "--max", "1", "--jobs", "1"]
    if baseline:
        ours, old, _ = side_by_side(one, [baseline, "words", "--max", "1"], str(million),
                                    LONG_RUNS)
        rows.append(("words --max 1 on 1,000,000 numbers, one thread, against the baseline "
                     "build", ratio(ours, old) + f" ({ours:.2f} µs a number)",
                     "at most 2 times"))
    ranked, worded, _ = side_by_side([binary, "rank", "--jobs", "1"], one, str(million), LONG_RUNS)
    rows.append(("rank of the same million against words --max 1, one thread each",
                 ratio(ranked, worded), "at most 1.2 times"))
    many = [binary, "words", "--max", "20"]
    threaded, single, peak = side_by_side(many, many + ["--jobs", "1"], str(million), LONG_RUNS)
    same = digest(many, str(million)) == digest(many + ["--jobs", "1"], str(million))
    rows.append((f"words --max 20 on the million, {cores} cores against --jobs 1",
                 f"{ms(threaded)} / {ms(single)}: {single / threaded:.1f} times faster, "
                 f"{'the same' if same else 'NOT the same'} output", "at least 8 times"))
    rows.append(("peak memory of that, every core", mib(peak), "< 64 MiB"))
    opens = dictionary_opens(binary, ["words", "--max", "1"], str(million))
    rows.append(("dictionary opened for the million", "n/a (no strace)" if opens is None
                 else f"{opens} times", "once"))


def peers(binary, directory, rows):
    if shutil.which("letterize"):
        ours, theirs, _ = side_by_side([binary, "list", "--pronounceable", "7246837"],
                                       ["letterize", "7246837"])
        rows.append(("list --pronounceable 7246837 against letterize 7246837", ratio(ours, theirs),
                     "at most 2 times"))
    texts = directory / "texts.txt"
    rng = random.Random(7)
    texts.write_text("".join(rng.choice(["1-800-FLOWERS", "PAINTER", "call me now", "555-1234"])
                             + "\n" for _ in range(1_000_000)))
    tr = ["tr", "A-Za-z", "22233344455566677778889999222333444555666777788899999"]
    ours, theirs, _ = side_by_side([binary, "number"], tr, str(texts))
    rows.append(("number on 1,000,000 lines against tr of the same mapping", ratio(ours, theirs),
                 "at most 2 times"))


def main():
    build = Path(sys.argv[1])
    baseline = sys.argv[sys.argv.index("--baseline") + 1] if "--baseline" in sys.argv else None
    binary = str((build / "lexiphon").resolve())
    if not scowl_files() or not Path("/usr/bin/time").exists():
        print("no scowl lists or /usr/bin/time: tools/deps installs them", file=sys.stderr)
        sys.exit(77)
    rows = []
    with tempfile.TemporaryDirectory(prefix="lexiphon-bench-") as name:
        directory = Path(name)
        listing = directory / "list.txt"
        thirteen = "234-567-892-3456"
        with open(listing, "wb") as out:
            subprocess.run([binary, "list", thirteen], stdout=out, check=True)
        lines = listing.read_bytes().count(b"\n")
        ours, cat, peak = side_by_side([binary, "list", thirteen], ["cat", str(listing)])
        rows.append((f"list of 13 letter digits ({lines:,} lines, "
                     f"{listing.stat().st_size:,} bytes) into /dev/null, against cat of them",
                     ratio(ours, cat), "at most 2 times"))
        endless = peak_kib([binary, "list", "2345678923456789234-5"],
                           shell_tail=" | head -c 100000000 >/dev/null")
        rows.append(("peak memory: that list / a 20-digit one that its reader leaves after "
                     "100 MB", f"{mib(peak)} / {mib(endless)}", "< 4 MiB"))
        one_number(binary, rows)
        peers(binary, directory, rows)
        batches(binary, baseline, directory, rows)
    for name, value, target in rows:
        print(f"{name}\t{value}\t{target}")


if __name__ == "__main__":
    main()
