#!/usr/bin/env python3
"""SIGTERM while the program waits for a CUPS server that takes nothing (the
server stopped with SIGSTOP in the middle of a printout): the program does
not sit out the ten seconds of patience; it ends at once, by the signal, with
the terminal restored, and the job it had begun never prints.

    test_signal_while_printing.py path/to/lexiphon
"""
from __future__ import annotations

import os
import signal
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "e2e"))
from harness import (RECORD_MODES, Terminal, expect, expect_equal,  # noqa: E402
                     expect_modes_restored, run)
from listing import enter_number  # noqa: E402
from private_cups import PrivateCups, skip_unless_cupsd  # noqa: E402
from stall_proxy import StallProxy  # noqa: E402


def test(binary: str) -> None:
    skip_unless_cupsd()
    with PrivateCups() as cups, StallProxy(cups.port, trigger=b"BEHK") as proxy:
        cups.add_queue("office")
        env = {"LEXIPHON_LPT1": "cups:office", "CUPS_SERVER": proxy.server}
        with Terminal(binary, env=env, after=RECORD_MODES) as term:
            enter_number(term, "2345678", first=True)
            term.type("p")
            expect(proxy.held.wait(15), "the printout never reached BEHK")
            cups.pause()
            time.sleep(1)
            pid = term.program_pid()
            sent = time.monotonic()
            os.kill(pid, signal.SIGTERM)
            status = term.exit_status(timeout=3)
            expect_equal(status, 128 + signal.SIGTERM, "exit status within 3 s of SIGTERM")
            print(f"ended {time.monotonic() - sent:.2f} s after SIGTERM")
            expect_modes_restored(term, "after SIGTERM")
        cups.resume()
        time.sleep(1)
        expect_equal(cups.jobs("office"), [], "jobs printed")


if __name__ == "__main__":
    run(test)
