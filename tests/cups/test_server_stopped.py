#!/usr/bin/env python3
"""The CUPS server stopped in the middle of a printout, end to end in tmux:
a relay between the program and the server holds the printout of 2187
words after the word BEHK..., the server is stopped there (SIGTERM, as an
administrator stops it), and the program shows the printer recovery screen.
The server is started again; Space gives one whole printout, as one job,
and the half-sent job is cancelled: nothing of it reaches the paper.

    test_server_stopped.py path/to/lexiphon
"""
from __future__ import annotations

import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "e2e"))
from harness import Terminal, expect, expect_equal, run  # noqa: E402
from listing import at, check_completion, display, enter_number, expect_bytes, printout  # noqa: E402
from listing import wait_for_question  # noqa: E402
from private_cups import PrivateCups, skip_unless_cupsd  # noqa: E402
from stall_proxy import StallProxy  # noqa: E402
from test_queue_recovery import wait_for_printer_screen  # noqa: E402

DIGITS = "2345678"


def test(binary: str) -> None:
    skip_unless_cupsd()
    with PrivateCups() as cups, StallProxy(cups.port, trigger=b"BEHK") as proxy:
        cups.add_queue("office", default=True)
        env = {"LEXIPHON_LPT1": None, "CUPS_SERVER": proxy.server}
        with Terminal(binary, env=env) as term:
            enter_number(term, DIGITS, first=True)
            term.type("p")
            expect(proxy.held.wait(15), "the printout never reached BEHK")
            cups.stop()
            wait_for_printer_screen(term, "server stopped")

            cups.start()
            term.press("Space")
            wait_for_question(term)
            check_completion(term.settle(quiet=0.2), DIGITS, "Printing completed.",
                             "after the server is back",
                             row_10=at(3, f"The phone number selected is {display(DIGITS)}."))
            jobs = cups.wait_for_jobs("office", 1)
            time.sleep(0.5)
            jobs = cups.jobs("office")
            expect_equal(len(jobs), 1, "jobs printed")
            expect_bytes(jobs[0], printout(DIGITS), "the printout after the server is back")
            expect_equal(cups.pending_jobs("office"), [], "jobs left in the queue")
            term.type("n")
            expect_equal(term.exit_status(timeout=10), 0, "exit status")


if __name__ == "__main__":
    run(test)
