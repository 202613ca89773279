#!/usr/bin/env python3
"""A job that the server made but whose answer never reached the program:
a relay lets the printout's Create-Job reach the server and loses the
server's answer, so the program gives up after its patience (the printer
screen) while the server holds an empty job. That job is found again by the
name the program gave it and cancelled: at the retry, when Space prints the
printout whole as one new job, and at the end of the program when Esc ends
it instead. With the server stopped (SIGSTOP) at the end, the program still
ends within one patience.

    test_orphan_jobs.py path/to/lexiphon
"""
from __future__ import annotations

import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "e2e"))
from harness import Terminal, expect, expect_equal, run, side_by_side  # noqa: E402
from listing import enter_number, expect_bytes, printout, wait_for_question  # noqa: E402
from private_cups import PrivateCups, skip_unless_cupsd  # noqa: E402
from stall_proxy import StallProxy  # noqa: E402
from test_queue_recovery import wait_for_printer_screen  # noqa: E402

DIGITS = "2345678"
PATIENCE = 10


def lost_creation(binary: str, cups: PrivateCups, ending) -> None:
    """The printout's Create-Job answer lost, then `ending(term)`."""
    with StallProxy(cups.port, trigger=b"job-name", lose_answer=True) as proxy:
        env = {"LEXIPHON_LPT1": None, "CUPS_SERVER": proxy.server}
        with Terminal(binary, env=env) as term:
            enter_number(term, DIGITS, first=True)
            term.type("p")
            if not proxy.held.wait(30):
                # What the program and the server show then tells why.
                raise AssertionError("the printout's job was never asked for; queue: "
                                     f"{cups.queue_state('office')}, jobs pending: "
                                     f"{cups.pending_jobs('office')}\n" + term.screen().dump())
            wait_for_printer_screen(term, "the job's answer lost")
            expect_equal(len(cups.pending_jobs("office")), 1, "the server's job after the loss")
            ending(term)


def space_prints_once(term: Terminal, cups: PrivateCups) -> None:
    printed = len(cups.jobs("office"))
    term.press("Space")
    wait_for_question(term)
    jobs = cups.wait_for_jobs("office", printed + 1)
    time.sleep(0.5)
    expect_equal(len(cups.jobs("office")), printed + 1, "jobs printed after Space")
    expect_bytes(jobs[-1], printout(DIGITS), "the printout after Space")
    expect_equal(cups.pending_jobs("office"), [], "jobs left after Space")
    term.type("n")
    expect_equal(term.exit_status(timeout=10), 0, "exit status")


def esc_ends(term: Terminal, cups: PrivateCups) -> None:
    printed = len(cups.jobs("office"))
    term.escape()
    expect_equal(term.exit_status(timeout=10), 0, "exit status after Esc")
    expect_equal(cups.pending_jobs("office"), [], "jobs left after Esc")
    time.sleep(0.5)
    expect_equal(len(cups.jobs("office")), printed, "jobs printed after Esc")


def esc_with_server_stopped(term: Terminal, cups: PrivateCups) -> None:
    cups.pause()
    try:
        started = time.monotonic()
        term.escape()
        status = term.exit_status(timeout=PATIENCE + 5)
        took = time.monotonic() - started
    finally:
        cups.resume()
    expect_equal(status, 0, "exit status after Esc with the server stopped")
    expect(took < PATIENCE + 3, f"the end took {took:.1f}s with the server stopped")
    # Asked nothing it could not answer, the server keeps the empty job.
    expect_equal(len(cups.pending_jobs("office")), 1, "the job left with the server stopped")


def on_own_server(binary: str, ending) -> None:
    """A session that loses its job's answer, on a server of its own: one
    case stops its server, which would stall the others' queues."""
    with PrivateCups() as cups:
        cups.add_queue("office", default=True)
        lost_creation(binary, cups, lambda term: ending(term, cups))


def test(binary: str) -> None:
    skip_unless_cupsd()
    side_by_side((ending.__name__, lambda ending=ending: on_own_server(binary, ending))
                 for ending in (space_prints_once, esc_ends, esc_with_server_stopped))


if __name__ == "__main__":
    run(test)
