#!/usr/bin/env python3
"""`lexiphon serve` under load from wrk on the loopback: requests per second
and latency of /api/words for a 10-digit number with 16 connections,
against the same server's /health (what the HTTP side costs alone), and
the server's memory after a million requests. The dictionary is the
default one (Debian's scowl lists, else /usr/share/dict/words).

Usage: serve_bench.py BUILD_DIR [SECONDS]

Prints one line per figure as "name<TAB>value<TAB>target". The two paths
run in turns, three rounds each, and each figure is the median round;
the rounds go on until a million requests have been answered, and then
the server's resident memory is read from /proc."""

import os
import re
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

NUMBER = "1-800-724-6837"  # ten digits: 1-800-PAINTER
CONNECTIONS = 16
THREADS = 4


def start(binary: str) -> tuple[subprocess.Popen, int]:
    server = subprocess.Popen([binary, "serve", "--listen", "127.0.0.1:0"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    first = server.stderr.readline().decode()
    match = re.search(r"127\.0\.0\.1:(\d+)/", first)
    if match is None:
        server.kill()
        sys.exit(f"the server did not start: {first}")
    # The log of each request goes nowhere, as a bench of the answers.
    drain = subprocess.Popen(["cat"], stdin=server.stderr, stdout=subprocess.DEVNULL)
    del drain
    return server, int(match.group(1))


def wrk(port: int, path: str, seconds: int) -> tuple[float, float, int]:
    """Requests per second, p99 latency in ms, requests done."""
    out = subprocess.run(["wrk", "-t", str(THREADS), "-c", str(CONNECTIONS), "-d", f"{seconds}s",
                          "--latency", f"http://127.0.0.1:{port}{path}"],
                         capture_output=True, text=True, check=True).stdout
    rate = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    done = int(re.search(r"(\d+) requests in", out).group(1))
    p99 = re.search(r"99%\s+([\d.]+)(us|ms|s)\b", out)
    scale = {"us": 0.001, "ms": 1.0, "s": 1000.0}[p99.group(2)]
    errors = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    if errors:
        sys.exit(f"wrk got {errors.group(1)} errors on {path}")
    return rate, float(p99.group(1)) * scale, done


def resident_kib(pid: int) -> tuple[int, int]:
    status = Path(f"/proc/{pid}/status").read_text()
    now = int(re.search(r"VmRSS:\s+(\d+)", status).group(1))
    peak = int(re.search(r"VmHWM:\s+(\d+)", status).group(1))
    return now, peak


def main() -> None:
    build = Path(sys.argv[1])
    seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    if shutil.which("wrk") is None:
        sys.exit("wrk is missing (Debian: wrk)")
    server, port = start(str(build / "lexiphon"))
    try:
        words = f"/api/words?number={NUMBER}"
        wrk(port, words, 1)  # warm
        at_start = resident_kib(server.pid)
        rounds = {"health": [], "words": []}
        total = 0
        while len(rounds["words"]) < 3 or total < 1_000_000:
            for name, path in (("health", "/health"), ("words", words)):
                rate, p99, done = wrk(port, path, seconds)
                rounds[name].append((rate, p99))
                total += done
        now, peak = resident_kib(server.pid)
        health = statistics.median(r for r, _ in rounds["health"])
        answered = statistics.median(r for r, _ in rounds["words"])
        cores = len(os.sched_getaffinity(0))
        load = os.getloadavg()[0]
        print(f"machine\t{cores} cores, load average {load:.1f} at the end\t")
        print(f"/health, {CONNECTIONS} connections\t{health:,.0f} requests/s, p99 "
              f"{statistics.median(p for _, p in rounds['health']):.2f} ms\tthe floor")
        print(f"/api/words {NUMBER}, {CONNECTIONS} connections\t{answered:,.0f} requests/s "
              f"({answered / health:.2f} times /health), p99 "
              f"{statistics.median(p for _, p in rounds['words']):.2f} ms\tat least 0.5 times")
        print(f"memory after {total:,} requests\t{now / 1024:.1f} MiB resident "
              f"(peak {peak / 1024:.1f} MiB; {at_start[0] / 1024:.1f} MiB at start)\t< 64 MiB")
    finally:
        server.terminate()
        server.wait(30)


if __name__ == "__main__":
    main()
