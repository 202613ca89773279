#!/usr/bin/env python3
"""The printer's causes with a real CUPS server, through the channel probe
(the printer channel over the real libcups, without a terminal), which
prints "failure NUMBER OPERATION" for each failure and retries as Space does:

- cups:QUEUE and, without LEXIPHON_LPT1, the default destination take the
  2187-word printout byte for byte, as one job;
- cups: without a default, cups:NOPE: 68; cups:QUEUE with no server: 24;
- a disabled queue and a queue that rejects jobs: 24, and the retry after
  cupsenable / cupsaccept prints the printout once;
- a printer that has stopped the queue out of paper: 27;
- a server that takes nothing (stopped with SIGSTOP): 24 after ten seconds,
  and once it goes on, the retry prints the printout once.

    test_causes.py path/to/lexiphon    (the probe is tests/lexiphon_channel_probe beside it)
"""
from __future__ import annotations

import os
import shlex
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "e2e"))
from listing import expect_bytes, printout  # noqa: E402
from private_cups import PrivateCups, reserve_port, skip_unless_cupsd  # noqa: E402

DIGITS = "2345678"


class Probe:
    def __init__(self, path: str, cups: PrivateCups):
        self.path = path
        self.cups = cups

    def run(self, redirection: str, *options: str, server: str | None = None,
            words: int | None = None) -> tuple[int, list[str]]:
        env = dict(os.environ, CUPS_SERVER=server or self.cups.server)
        command = [self.path, "printer", redirection, *options]
        if words is not None:
            command += ["--words", str(words)]
        done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=120)
        lines = done.stdout.splitlines()
        for line in lines:
            print(f"  probe {redirection or '(none)'}: {line}")
        return done.returncode, [line for line in lines if line.startswith("failure ")]


def expect(condition: bool, message: str) -> None:
    if not condition:
        raise AssertionError(message)


def expect_failures(got: list[str], numbers: list[int], what: str) -> None:
    expect([int(line.split()[1]) for line in got] == numbers,
           f"{what}: failures {got}, expected the numbers {numbers}")


def check_one_more_job(cups: PrivateCups, queue: str, before: int, what: str) -> None:
    """The queue printed one more job, the whole printout, and nothing else."""
    cups.wait_for_jobs(queue, before + 1)
    time.sleep(0.3)
    jobs = cups.jobs(queue)
    expect(len(jobs) == before + 1, f"{what}: {len(jobs) - before} jobs printed, expected one")
    expect_bytes(jobs[-1], printout(DIGITS), what)


def test(probe_path: str) -> None:
    skip_unless_cupsd()
    with PrivateCups() as cups:
        cups.add_queue("office")
        cups.add_queue("hall")
        probe = Probe(probe_path, cups)

        # No default yet.
        status, failures = probe.run("cups:")
        expect_failures(failures, [68], "cups: without a default")
        status, failures = probe.run("cups:NOPE")
        expect_failures(failures, [68], "a queue that does not exist")

        status, failures = probe.run("cups:office")
        expect(status == 0 and not failures, "cups:office: the printout completes")
        check_one_more_job(cups, "office", 0, "cups:office")

        # Without a redirection: the server's default destination.
        cups._tool(["lpadmin", "-d", "hall"])
        status, failures = probe.run("")
        expect(status == 0 and not failures, "the default destination: the printout completes")
        check_one_more_job(cups, "hall", 0, "the default destination")
        status, failures = probe.run("cups:")
        expect(status == 0 and not failures, "cups: with a default")
        check_one_more_job(cups, "hall", 1, "cups: with a default")

        # A disabled queue, then enabled while the recovery screen waits.
        cups.disable("office")
        status, failures = probe.run("cups:office")
        expect_failures(failures, [24], "a disabled queue")
        status, failures = probe.run("cups:office", "--retries", "1", "--between",
                                     "cupsenable office")
        expect_failures(failures, [24], "a disabled queue, enabled for the retry")
        expect(status == 0, "the retry after cupsenable completes")
        check_one_more_job(cups, "office", 1, "after cupsenable")

        # A queue that rejects jobs.
        cups._tool(["cupsreject", "office"])
        status, failures = probe.run("cups:office", "--retries", "1", "--between",
                                     "cupsaccept office")
        expect_failures(failures, [24], "a queue that rejects jobs")
        expect(status == 0, "the retry after cupsaccept completes")
        check_one_more_job(cups, "office", 2, "after cupsaccept")

        # Out of paper: someone's job stops the queue; ours gets 27, and once
        # paper is in and the queue enabled, the retry prints.
        cups.report_media_empty("office")
        cups.submit("office", b"someone else's job\r\n")
        cups.wait_for_state("office", "Out of paper")
        status, failures = probe.run("cups:office")
        expect_failures(failures, [27], "out of paper")
        cups.report_media_empty("office", False)
        # The user waits for the job that met the empty tray to come out.
        office = shlex.quote(str(cups.output("office")))
        status, failures = probe.run(
            "cups:office", "--retries", "1", "--between",
            f"cupsenable office; while [ $(ls {office} | grep -c '^job-[0-9]*$') -lt 4 ]; "
            "do sleep 0.05; done")
        expect_failures(failures, [27], "out of paper, then paper in and the queue enabled")
        expect(status == 0, "the retry after paper is in completes")
        jobs = cups.wait_for_jobs("office", 5)
        expect(jobs[3] == b"someone else's job\r\n", "the job that met the empty tray prints after")
        expect_bytes(jobs[4], printout(DIGITS), "the printout after paper is in")

        # No server at all: a port that refuses connections.
        with reserve_port() as closed:
            nobody = f"127.0.0.1:{closed.getsockname()[1]}"
            status, failures = probe.run("cups:office", server=nobody)
            expect_failures(failures, [24], "cups:office with no server")
            status, failures = probe.run("cups:", server=nobody)
            expect_failures(failures, [68], "cups: with no server")

        # A server that takes nothing: ten seconds, then not ready.
        resume = f"kill -CONT {cups.process.pid}"
        cups.pause()
        started = time.monotonic()
        status, failures = probe.run("cups:office", "--retries", "1", "--between", resume)
        waited = time.monotonic() - started
        expect_failures(failures, [24], "a server that takes nothing")
        expect(10 <= waited < 20, f"not ready after ten seconds, not {waited:.1f}")
        expect(status == 0, "the retry after the server went on completes")
        check_one_more_job(cups, "office", 5, "after the server went on")
        expect(cups.pending_jobs("office") == [], "no job left in the queue: "
               f"{cups.pending_jobs('office')}")
    print("ok")


def main() -> None:
    program = Path(sys.argv[1] if len(sys.argv) > 1 else HERE.parents[1] / "build" / "lexiphon")
    probe = str(program.resolve().parent / "tests" / "lexiphon_channel_probe")
    try:
        test(probe)
    except AssertionError as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
    print("PASS")


if __name__ == "__main__":
    main()
