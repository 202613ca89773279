#!/usr/bin/env python3
"""`lexiphon words` answering a long standard input on several threads, as
the real binary over real pipes: a reader that stops after the first line
ends it at once and quietly; a reader that takes its time holds the program
back, its memory bounded (a few batches in flight, not the whole answer);
and what it gives is what one thread gives. The dictionary is the test's
own."""
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import expect, expect_equal, resident_kib  # noqa: E402
from harness import run as run_test  # noqa: E402

WORDS = "".join(a + b + c + "\n" for a in "abc" for b in "def" for c in "ghi")


def test(binary):
    with tempfile.TemporaryDirectory(prefix="lexiphon-batches-") as name:
        directory = Path(name)
        words = directory / "words"
        words.write_text(WORDS)
        numbers = directory / "numbers"
        numbers.write_text("234-2342-342-3423\n" * 100_000)
        command = [binary, "words", "--dict", str(words), "--max", "50", "--jobs", "4"]

        # A reader that stops at once: status 0, nothing on stderr, soon.
        with open(numbers, "rb") as stdin:
            started = time.monotonic()
            producer = subprocess.Popen(command, stdin=stdin, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
            first = producer.stdout.readline()
            producer.stdout.close()
            status = producer.wait(timeout=30)
        expect_equal((status, first, producer.stderr.read()),
                     (0, b"234-2342-342-3423:\n", b""), "a reader that stops after one line")
        expect(time.monotonic() - started < 20, "the program did not end when its reader did")

        # A reader that takes its time: the program waits on it with a
        # bounded memory (its whole answer would be some 300 MB).
        with open(numbers, "rb") as stdin:
            producer = subprocess.Popen(command, stdin=stdin, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
            peak = 0
            for _ in range(40):
                producer.stdout.read(64 * 1024)
                time.sleep(0.02)
                peak = max(peak, resident_kib(producer.pid))
            producer.kill()
            producer.wait(timeout=30)
        expect(0 < peak < 32 * 1024, f"resident {peak} KiB behind a slow reader")

        # What the threads give is what one thread gives.
        mixed = directory / "mixed"
        mixed.write_text("".join(f"2{n:06d}\n" if n % 50 else "12a\n" for n in range(20_000)))
        outputs = []
        for jobs in ("1", "6"):
            with open(mixed, "rb") as stdin:
                done = subprocess.run([*command[:-1], jobs], stdin=stdin, capture_output=True,
                                      timeout=120)
            outputs.append((done.returncode, done.stdout, done.stderr))
        expect_equal(outputs[1], outputs[0], "six threads against one")
        expect(outputs[0][2].count(b"\n") == 400, "the bad lines named")


if __name__ == "__main__":
    run_test(test)
