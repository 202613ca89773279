#!/usr/bin/env python3
"""The real binary's answers to --help, --version and wrong arguments: the
exit status, what goes to stdout and what to stderr, the version that the
project and the manual page name; and, run on a real pseudo-terminal, that
answering leaves the terminal as it was: the same modes, no byte but the
answer itself, and a line typed ahead still there for the shell."""
import fcntl
import os
import re
import select
import subprocess
import sys
import termios
import traceback
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import default_binary, expect, expect_equal  # noqa: E402

SOURCE = Path(__file__).resolve().parents[2]


def project_version() -> str:
    cmake = (SOURCE / "CMakeLists.txt").read_text()
    return re.search(r"project\(lexiphon VERSION ([0-9.]+)", cmake).group(1)


def run_piped(binary, arguments, stdout=subprocess.PIPE):
    done = subprocess.run([binary, *arguments], stdin=subprocess.DEVNULL, stdout=stdout,
                          stderr=subprocess.PIPE, timeout=10)
    out = done.stdout.decode() if done.stdout is not None else None
    return done.returncode, out, done.stderr.decode()


def check_streams(binary):
    status, usage, err = run_piped(binary, ["--help"])
    expect_equal((status, err), (0, ""), "--help: status and stderr")
    expect(usage.startswith("Usage: lexiphon "), f"--help starts with no usage line:\n{usage}")
    for named in ("--help", "--version", "LEXIPHON_LPT1", "man lexiphon", "Keys:"):
        expect(named in usage, f"the usage does not name {named}:\n{usage}")

    version = f"lexiphon {project_version()}\n"
    refused = "lexiphon: unexpected argument '{}'\n" + usage
    cases = [
        (["--version"], 0, version, ""),
        (["--bogus"], 2, "", refused.format("--bogus")),
        (["-h"], 2, "", refused.format("-h")),
        (["--help", "--version"], 2, "", refused.format("--version")),
        (["5551234"], 2, "", refused.format("5551234")),
        # An argument cannot send sequences to the terminal that shows it.
        (["\x1b]0;owned\x07\x1b[2J"], 2, "", refused.format("?]0;owned??[2J")),
    ]
    for arguments, status, out, err in cases:
        expect_equal(run_piped(binary, arguments), (status, out, err), f"{arguments!r}")

    # An answer that cannot be written is a failure, said on stderr.
    with open("/dev/full", "wb") as full:
        status, _, err = run_piped(binary, ["--version"], stdout=full)
    expect_equal((status, err), (1, "lexiphon: cannot write the answer: No space left on device\n"),
                 "--version into a full device")
    return usage, version


def check_manual_version(version):
    heading = next(line for line in (SOURCE / "doc" / "lexiphon.1").read_text().splitlines()
                   if line.startswith(".TH"))
    expect(f'"LEXIPHON {version.split()[1]}"' in heading,
           f"the manual page's heading names another version than {version!r}: {heading}")


def read_available(fd) -> bytes:
    data = b""
    while select.select([fd], [], [], 0.3)[0]:
        chunk = os.read(fd, 4096)
        if not chunk:
            break
        data += chunk
    return data


def on_terminal(binary, arguments):
    """Runs the binary on a fresh pseudo-terminal, its controlling terminal,
    with a line typed ahead; returns the status, every byte the terminal
    received, the modes before and after, and what a shell reads next."""
    master, slave = os.openpty()
    try:
        # No echo, so that the line typed ahead shows in no output.
        modes = termios.tcgetattr(slave)
        modes[3] &= ~termios.ECHO
        termios.tcsetattr(slave, termios.TCSANOW, modes)
        before = termios.tcgetattr(slave)
        os.write(master, b"typed ahead\n")

        def take_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        child = subprocess.Popen([binary, *arguments], stdin=slave, stdout=slave, stderr=slave,
                                 preexec_fn=take_terminal)
        status = child.wait(timeout=10)
        received = read_available(master)
        after = termios.tcgetattr(slave)
        os.set_blocking(slave, False)
        try:
            next_line = os.read(slave, 100)
        except BlockingIOError:
            next_line = b""
        return status, received, before, after, next_line
    finally:
        os.close(master)
        os.close(slave)


def check_terminal_untouched(binary, usage, version):
    cases = [
        (["--help"], 0, usage),
        (["--version"], 0, version),
        (["--bogus"], 2, "lexiphon: unexpected argument '--bogus'\n" + usage),
    ]
    for arguments, status, answer in cases:
        got_status, received, before, after, next_line = on_terminal(binary, arguments)
        what = f"{arguments!r} on a terminal"
        expect_equal(got_status, status, f"{what}: exit status")
        # The terminal turns each line end into CR LF (onlcr); nothing else
        # reaches it: no clear, no colours, no cursor sequences.
        expect_equal(received.decode(), answer.replace("\n", "\r\n"), f"{what}: bytes received")
        expect_equal(after, before, f"{what}: terminal modes")
        expect_equal(next_line, b"typed ahead\n", f"{what}: the line typed ahead")


def test(binary):
    usage, version = check_streams(binary)
    check_manual_version(version)
    check_terminal_untouched(binary, usage, version)


if __name__ == "__main__":
    program = sys.argv[1] if len(sys.argv) > 1 else default_binary()
    try:
        test(program)
    except AssertionError as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
    except Exception:
        traceback.print_exc()
        sys.exit(1)
    print("PASS")
