#!/usr/bin/env python3
"""`lexiphon serve` from start to end: SIGTERM and SIGINT while a request
is being answered (it is answered in full, idle connections are closed,
the status is 0), one line of log a request, an IPv6 loopback address,
and what keeps it from starting (a bad option, a port in use, a missing
dictionary), each with status 2 and its message; --help."""

import re
import signal
import socket
import subprocess
import sys
import threading
import time
import json
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from serve_harness import Server, expect, expect_equal, run  # noqa: E402

LOG_LINE = re.compile(r"^(GET|HEAD|POST|PUT|DELETE|OPTIONS|-) (/\S*|-) \d{3} \d+\.\d{3} ms$")


def heavy_numbers() -> bytes:
    """Ten thousand numbers of twenty digits: some hundred milliseconds of
    work, long enough for a signal to come while it is done."""
    digits = "23456789"
    return "".join("".join(digits[(i * 7 + j * 3 + i // 5) % 8] for j in range(20)) + "\n"
                   for i in range(10000)).encode()


def check_stop_while_answering(binary: str, dictionary: Path, sig: int) -> None:
    with Server(binary, dictionary, "--jobs", "1") as server:
        idle = socket.create_connection((server.host, server.port), timeout=10)
        body = heavy_numbers()
        busy = socket.create_connection((server.host, server.port), timeout=30)
        busy.sendall(b"POST /api/rank?max=10000 HTTP/1.1\r\nHost: h\r\nContent-Length: %d\r\n\r\n"
                     % len(body) + body)
        time.sleep(0.05)  # in: the server has the whole request and works on it
        signalled = time.monotonic()
        server.process.send_signal(sig)
        answer = b""
        while True:
            chunk = busy.recv(65536)
            if not chunk:
                break
            answer += chunk
        answered = time.monotonic()
        expect(answer.startswith(b"HTTP/1.1 200 OK\r\n"), f"the answer: {answer[:200]!r}")
        ranked = json.loads(answer.split(b"\r\n\r\n", 1)[1])["ranked"]
        expect_equal(len(ranked), 10000, "numbers ranked")
        took = float(server.wait_for_log(lambda line: line.startswith("POST /api/rank 200 "))
                     .split(" ")[3]) / 1000
        expect(answered - signalled < took, "the signal came before the answer was done "
               f"({answered - signalled:.3f} s against {took:.3f} s of work)")
        expect_equal(idle.recv(1), b"", "the idle connection, closed")
        expect_equal(server.process.wait(10), 0, f"the status after signal {sig}")
        expect_equal(server.lines[-1], "lexiphon: stopped", "the last line")
        busy.close()
        idle.close()


def check_log(binary: str, dictionary: Path) -> None:
    with Server(binary, dictionary) as server:
        for method, path in [("GET", "/"), ("GET", "/api/words?number=5551234"),
                             ("HEAD", "/health"), ("DELETE", "/"), ("GET", "/nowhere")]:
            server.request(method, path)
        expect_equal(server.stop(signal.SIGINT), 0, "the status after SIGINT")
    lines = server.log()
    expect_equal([" ".join(line.split(" ")[:3]) for line in lines],
                 ["GET / 200", "GET /api/words 200", "HEAD /health 200", "DELETE / 405",
                  "GET /nowhere 404"], "the log")
    for line in lines:
        expect(LOG_LINE.match(line), f"a line of the log: {line!r}")


def check_ipv6(binary: str, dictionary: Path) -> None:
    try:
        with socket.socket(socket.AF_INET6) as probe:
            probe.bind(("::1", 0))
    except OSError:
        print("no IPv6 loopback here: [::1] not tried")
        return
    with Server(binary, dictionary, listen="[::1]:0") as server:
        expect(server.url.startswith("http://[::1]:"), server.url)
        expect_equal(server.request("GET", "/health")[0], 200, "/health over IPv6")
        expect_equal(server.stop(), 0, "the status")


def check_cannot_start(binary: str, dictionary: Path) -> None:
    with Server(binary, dictionary) as server:
        taken = f"127.0.0.1:{server.port}"
        cases = [
            (["--listen", taken, "--dict", str(dictionary)],
             f"lexiphon: serve: cannot listen on {taken}: Address already in use\n"),
            (["--listen", "localhost:80"],
             "lexiphon: serve: --listen takes ADDRESS:PORT with a numeric address (127.0.0.1:8080, "
             "[::1]:8080, 0.0.0.0:8080), not 'localhost:80' (lexiphon serve --help lists the "
             "options)\n"),
            (["--scores"], "lexiphon: serve: unknown option '--scores' (lexiphon serve --help "
                           "lists the options)\n"),
            (["--dict", "/nonexistent", "--listen", "127.0.0.1:0"],
             "lexiphon: cannot read the dictionary '/nonexistent': No such file or directory "
             "(name one with --dict FILE or DIRECTORY)\n"),
        ]
        for args, message in cases:
            done = subprocess.run([binary, "serve", *args], capture_output=True, timeout=30)
            expect_equal((done.returncode, done.stdout, done.stderr.decode()), (2, b"", message),
                         f"serve {' '.join(args)}")
        expect_equal(server.stop(), 0, "the status")
    done = subprocess.run([binary, "serve", "--help"], capture_output=True, timeout=30)
    expect_equal((done.returncode, done.stderr), (0, b""), "serve --help")
    expect(done.stdout.startswith(b"Usage: lexiphon serve [OPTIONS]\n"), done.stdout.decode())
    usage = subprocess.run([binary, "--help"], capture_output=True, timeout=30).stdout.decode()
    expect("lexiphon serve" in usage, f"--help does not name lexiphon serve:\n{usage}")


def test(binary: str, dictionary: Path) -> None:
    check_stop_while_answering(binary, dictionary, signal.SIGTERM)
    check_stop_while_answering(binary, dictionary, signal.SIGINT)
    check_log(binary, dictionary)
    check_ipv6(binary, dictionary)
    check_cannot_start(binary, dictionary)


if __name__ == "__main__":
    run(test)
