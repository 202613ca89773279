#!/usr/bin/env python3
"""The commands at the edges of what a process has: a closed standard input or
output (said and failed, never taken for an empty one), a memory limit
(`ulimit -v`) that the index of a huge dictionary cannot fit in (a message and
status 2, no abort), a dictionary of repeats that fits because each word is
held once, and every reading of a 20-digit number printed under a limit that
a growing search would pass. The dictionaries are the test's own."""
import random
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import expect_equal  # noqa: E402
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
    # Every reading streams in bounded memory, however many there are.
    # (Every word of three letters from A, B and C spells 222: billions of
    # readings of twenty 2s.)
    plain = directory / "plain"
    plain.write_text("".join(a + b + c + "\n" for a in "abc" for b in "abc" for c in "abc"))
    status, out, err = shell(
        binary, f'ulimit -v 40000; "$0" words --all --dict {plain} 22222222222222222222 '
        '| head -300000 | wc -l')
    expect_equal((status, out.strip(), err), (0, "300000", ""), "words --all under the limit")


def test(binary):
    check_closed_descriptors(binary)
    with tempfile.TemporaryDirectory(prefix="lexiphon-limits-") as directory:
        check_memory(binary, Path(directory))


if __name__ == "__main__":
    run_test(test)
