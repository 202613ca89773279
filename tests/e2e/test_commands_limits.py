#!/usr/bin/env python3
"""The commands at the edges of what a process has: a closed standard input or
output (said and failed, never taken for an empty one), a memory limit
(`ulimit -v`) that the index of a huge dictionary cannot fit in (a message and
status 2, no abort), a dictionary of repeats that fits because each word is
held once, and every reading of a 20-digit number printed under a limit that
a growing search would pass. The dictionaries are the test's own."""
import itertools
import random
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import expect, expect_equal, resident_kib  # noqa: E402
from harness import run as run_test  # noqa: E402


def shell(binary, script, stdin=b""):
    """Runs `script` under sh with $0 the program: status, stdout, stderr."""
    done = subprocess.run(["sh", "-c", script, binary], input=stdin, capture_output=True,
                          timeout=120)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def check_closed_descriptors(binary):
    bad = "lexiphon: cannot read the standard input: Bad file descriptor\n"
    for script, answer in [
        ('exec "$0" words <&-', (2, "", bad)),
        ('exec "$0" number <&-', (2, "", bad)),
        ('exec "$0" rank <&-', (2, "", bad)),
        ('exec "$0" --version >&-',
         (1, "", "lexiphon: cannot write the answer: standard output is closed\n")),
        ('exec "$0" --help >&-',
         (1, "", "lexiphon: cannot write the answer: standard output is closed\n")),
        ('exec "$0" list --help >&-',
         (2, "", "lexiphon: cannot write the results: standard output is closed\n")),
    ]:
        expect_equal(shell(binary, script), answer, script)


def check_memory(binary, directory):
    # 1.5 million distinct words of 12 letters: an index far past 40 MB.
    rng = random.Random(26)
    letters = "abcdefghijklmnopqrstuvwxyz"
    huge = directory / "huge"
    with huge.open("w") as out:
        for _ in range(1_500_000):
            out.write("".join(rng.choice(letters) for _ in range(12)) + "\n")
    status, out, err = shell(binary, f'ulimit -v 40000; exec "$0" words --dict {huge}',
                             b"2345678923\n")
    expect_equal((status, out, err.splitlines()[-1:]),
                 (2, "", ["lexiphon: out of memory (a smaller dictionary, or fewer readings "
                          "with --max, needs less)"]),
                 "words with an index past the memory limit")
    # The same word three million times is one word.
    repeats = directory / "repeats"
    repeats.write_text("painter\n" * 3_000_000)
    expect_equal(shell(binary, f'ulimit -v 40000; exec "$0" words --dict {repeats}',
                       b"7246837\n"),
                 (0, "PAINTER\n", ""), "a dictionary of repeats under the memory limit")
    # Every reading streams in bounded memory, however many there are: its
    # memory after 400,000 of them is what it was after 100,000. (Every
    # word that spells 228, 287, 872, 722 or a run of four of 2287...:
    # billions of readings of the number.)
    plain = directory / "plain"
    letters = {"2": "abc", "8": "tuv", "7": "pqrs"}
    plain.write_text("".join("".join(word) + "\n" for key in
                             ("228", "287", "872", "722", "2287", "2872", "8722", "7228")
                             for word in itertools.product(*(letters[d] for d in key))))
    every = subprocess.Popen([binary, "words", "--all", "--dict", str(plain),
                              "22872287228722872287"], stdout=subprocess.PIPE)
    resident = []
    for lines in (100_000, 300_000):
        for _ in range(lines):
            every.stdout.readline()
        resident.append(resident_kib(every.pid))
    every.kill()
    every.wait(timeout=30)
    expect(resident[1] - resident[0] < 4096,
           f"words --all grew from {resident[0]} to {resident[1]} KiB in 300,000 readings")


def test(binary):
    check_closed_descriptors(binary)
    with tempfile.TemporaryDirectory(prefix="lexiphon-limits-") as directory:
        check_memory(binary, Path(directory))


if __name__ == "__main__":
    run_test(test)
