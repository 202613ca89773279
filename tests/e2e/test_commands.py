#!/usr/bin/env python3
"""`lexiphon list`, `words` and `number` as the real binary over real pipes:
a reader that closes early (`| head -1`), even on a number of 20 digits
whose words would take hours; a full and a closed standard output; the
standard input with a bad line among good ones, and each line answered
before the next is typed; a pipeline of list into number; and `lexiphon --help` naming all three commands. The dictionary is
the test's own, never the system's list."""
import os
import select
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import expect, expect_equal  # noqa: E402
from harness import run as run_test  # noqa: E402

DICTIONARY = "painter\npaint\nsaint\nhover\ninter\nover\nfilm\nfilms\nlost\nbeg\nglop\n"


def run(binary, arguments, stdin=b"", stdout=subprocess.PIPE):
    done = subprocess.run([binary, *arguments], input=stdin, stdout=stdout,
                          stderr=subprocess.PIPE, timeout=30)
    out = done.stdout.decode() if done.stdout is not None else None
    return done.returncode, out, done.stderr.decode()


def into_head(binary, arguments):
    """binary ARGUMENTS | head -1: the status, the line head printed, stderr."""
    producer = subprocess.Popen([binary, *arguments], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
    head = subprocess.run(["head", "-1"], stdin=producer.stdout, stdout=subprocess.PIPE,
                          timeout=30)
    producer.stdout.close()
    status = producer.wait(timeout=30)
    return status, head.stdout.decode(), producer.stderr.read().decode()


def check_closed_pipe(binary):
    for arguments, first in [
        (["list", "234-5678"], "ADG-JMPT\n"),
        # 3^20 lines: only a reader that goes away ends it in time.
        (["list", "2345678923456789234-5"], "ADGJMPTWADGJMPTWADG-J\n"),
        (["number"] + ["PAINTER"] * 50000, "7246837\n"),
    ]:
        expect_equal(into_head(binary, arguments), (0, first, ""),
                     f"{arguments[:2]} | head -1: status, line, stderr")


def check_output_failures(binary):
    with open("/dev/full", "wb") as full:
        status, _, err = run(binary, ["list", "234-5678"], stdout=full)
    expect_equal((status, err), (2, "lexiphon: cannot write the results: No space left on device\n"),
                 "list into /dev/full")
    closed = subprocess.run(["sh", "-c", 'exec "$0" number PAINTER >&-', binary],
                            stderr=subprocess.PIPE, timeout=30)
    expect_equal((closed.returncode, closed.stderr.decode()),
                 (2, "lexiphon: cannot write the results: standard output is closed\n"),
                 "number with its standard output closed")


def check_standard_input(binary, dictionary):
    status, out, err = run(binary, ["words", "--dict", dictionary, "--max", "2"],
                           b"724-6837\n12a\n\n234-5678\n")
    expect_equal(out, "724-6837:\nPAINTER\n72-HOVER\n234-5678:\nBEG-LOST\n2-FILMS-8\n",
                 "words from standard input")
    expect_equal((status, err), (2, "lexiphon: line 2: '12a' is not a telephone number: a "
                                    "lower-case letter at column 3 ('a'): letters are capitals\n"),
                 "words from standard input: status and stderr")
    expect_equal(run(binary, ["words", "--dict", dictionary, "99"]), (1, "", ""),
                 "words without a reading")
    # list's words dial their number again.
    listed = subprocess.Popen([binary, "list", "1-800-724-6837"], stdout=subprocess.PIPE)
    dialled = subprocess.run([binary, "number"], stdin=listed.stdout, stdout=subprocess.PIPE,
                             timeout=30)
    listed.stdout.close()
    expect_equal(listed.wait(timeout=30), 0, "list into number: list's status")
    lines = dialled.stdout.decode().splitlines()
    # Two 7s of four letters each on the modern dial, six digits of three.
    expect_equal((len(lines), set(lines)), (4 ** 2 * 3 ** 6, {"1-800-724-6837"}),
                 "list into number")


def check_answer_per_line(binary, dictionary):
    """Someone typing numbers one by one gets each one's results at once;
    while more may follow, words heads them with the number."""
    for command, line, answer in ((["number"], b"PAINTER\n", b"7246837\n"),
                                  (["words", "--dict", dictionary, "--max", "1"],
                                   b"724-6837\n", b"724-6837:\nPAINTER\n")):
        process = subprocess.Popen([binary, *command], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            process.stdin.write(line)
            process.stdin.flush()
            ready, _, _ = select.select([process.stdout], [], [], 10)
            expect(ready, f"{command[0]}: no answer to the first line while the input is open")
            expect_equal(os.read(process.stdout.fileno(), 100), answer,
                         f"{command[0]}: the answer to the first line")
        finally:
            process.stdin.close()
            process.wait(timeout=30)


def check_help(binary):
    status, usage, err = run(binary, ["--help"])
    expect_equal((status, err), (0, ""), "--help")
    for command in ("lexiphon list", "lexiphon words", "lexiphon rank", "lexiphon number"):
        expect(command in usage, f"--help does not name {command}:\n{usage}")
    for command in ("list", "words", "rank", "number"):
        status, text, err = run(binary, [command, "--help"])
        expect_equal((status, err), (0, ""), f"{command} --help")
        expect(text.startswith(f"Usage: lexiphon {command} [OPTIONS]"), text)
    status, _, err = run(binary, ["words", "--dict", "/nonexistent"])
    expect_equal((status, err), (2, "lexiphon: cannot read the dictionary '/nonexistent': "
                                    "No such file or directory (name one with --dict FILE or "
                                    "DIRECTORY)\n"),
                 "words with a missing dictionary")


def test(binary):
    with tempfile.TemporaryDirectory(prefix="lexiphon-commands-") as directory:
        dictionary = Path(directory) / "words"
        dictionary.write_text(DICTIONARY)
        check_closed_pipe(binary)
        check_output_failures(binary)
        check_standard_input(binary, str(dictionary))
        check_answer_per_line(binary, str(dictionary))
        check_help(binary)


if __name__ == "__main__":
    run_test(test)
