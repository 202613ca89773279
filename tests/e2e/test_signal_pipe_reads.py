#!/usr/bin/env python3
"""The wait loop reads the pipe its signal handlers write to only when poll
reports it readable. The real program runs under strace through the title
pause, the digits, the menu, resizes while it waits for a key, a one-word
listing and the closing notice: no read of the pipe ever finds it empty
(EAGAIN), and the resizes are read from it, each redrawing the screen."""
from __future__ import annotations

import re
import shutil
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import SKIP, Terminal, expect, run, under_strace, work_directory  # noqa: E402
from listing import QUESTION  # noqa: E402


def test(binary):
    if shutil.which("strace") is None:
        print("SKIP: strace is not installed")
        sys.exit(SKIP)
    with work_directory("lexiphon-e2e-strace-") as directory:
        log = directory / "strace.log"
        # The last -o is the one strace writes to.
        traced = under_strace(binary, directory, "-o", str(log), "-e", "trace=pipe,pipe2,read",
                              "-e", "signal=SIGWINCH")
        with Terminal(traced) as term:
            term.wait_for_text("Please type in the phone number:", timeout=20, row=10)
            term.type("1001010")
            term.wait_for_text("Send output to", row=13)
            for columns, rows in ((100, 30), (80, 25)):
                term.resize(columns, rows)
                term.settle(quiet=0.3)
            term.type("s")
            term.wait_for_text(QUESTION, timeout=10)
            term.type("n")
            term.expect_exit(0)
        lines = log.read_text().splitlines()

    pipes = [(n, re.search(r"pipe2?\(\[(\d+), \d+\]", line)) for n, line in enumerate(lines)]
    pipes = [(n, match.group(1)) for n, match in pipes if match]
    expect(len(pipes) == 1, f"one pipe made: {pipes}")
    made, fd = pipes[0]
    # Its descriptor was another file's before it was made.
    reads = [line for line in lines[made:] if re.search(rf"\bread\({fd}, ", line)]
    empty = [line for line in reads if "EAGAIN" in line]
    resizes = [line for line in lines if "SIGWINCH" in line]
    expect(len(resizes) >= 2, f"the resizes reached the program: {resizes}")
    expect(not empty, "reads of the empty signal pipe:\n" + "\n".join(empty))
    expect(1 <= len(reads) <= len(resizes),
           f"{len(reads)} reads of the pipe for {len(resizes)} signals:\n" + "\n".join(reads))


if __name__ == "__main__":
    run(test)
