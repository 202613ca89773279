#!/usr/bin/env python3
"""`lexiphon serve` against clients that mean it harm, on real sockets: huge
headers, too many of them, a long request line, a body past 1 MiB, a chunked
body, a client that sends a byte a second (and twenty of them, more than
the server's workers), one that sends nothing, bad UTF-8, paths that climb
out with ../, wrong methods, unknown paths, bytes that are no HTTP, more
connections than the server takes. Each gets its status, and the server
goes on answering others at once."""

import json
import socket
import sys
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from serve_harness import Server, expect, expect_equal, run  # noqa: E402


def connect(server: Server, timeout: float = 15) -> socket.socket:
    return socket.create_connection((server.host, server.port), timeout=timeout)


def response(sock: socket.socket) -> bytes:
    """Everything the server sends until it closes."""
    data = b""
    while True:
        try:
            chunk = sock.recv(65536)
        except ConnectionResetError:
            break
        if not chunk:
            break
        data += chunk
    return data


def status_of(data: bytes) -> int:
    expect(data.startswith(b"HTTP/1.1 "), f"no response: {data[:80]!r}")
    return int(data[9:12])


def exchange(server: Server, raw: bytes) -> bytes:
    with connect(server) as sock:
        sock.sendall(raw)
        return response(sock)


def still_answering(server: Server, within: float = 1.0) -> None:
    start = time.monotonic()
    status, _, body = server.request("GET", "/health")
    took = time.monotonic() - start
    expect_equal((status, body), (200, b'{"status":"ok"}'), "/health")
    expect(took < within, f"/health took {took:.2f} s")


def check_refused_requests(server: Server) -> None:
    cases = [
        ("a header of 100 KiB",
         b"GET /health HTTP/1.1\r\nHost: h\r\nX-Big: " + b"a" * 100 * 1024 + b"\r\n\r\n", 431),
        ("300 headers",
         b"GET /health HTTP/1.1\r\n" + b"".join(b"X-%d: a\r\n" % i for i in range(300)) + b"\r\n",
         431),
        ("a request line of 10 KiB", b"GET /" + b"a" * 10240 + b" HTTP/1.1\r\nHost: h\r\n\r\n", 414),
        ("a chunked body",
         b"POST /api/rank HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n"
         b"9\r\n555-1234\n\r\n0\r\n\r\n", 411),
        ("two lengths", b"POST /api/rank HTTP/1.1\r\nHost: h\r\nContent-Length: 1\r\n"
                        b"Content-Length: 2\r\n\r\n55", 400),
        ("bytes that are no HTTP", b"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 400),
        ("an unknown method", b"BREW /pot HTTP/1.1\r\nHost: h\r\n\r\n", 400),
        ("HTTP/2 spoken at once", b"PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", 400),
    ]
    for what, raw, status in cases:
        data = exchange(server, raw)
        expect_equal(status_of(data), status, what)
        body = json.loads(data.split(b"\r\n\r\n", 1)[1])
        expect("error" in body, f"{what}: no error in {body}")
        still_answering(server)


def check_large_body(server: Server) -> None:
    # The server refuses as soon as the head is in, and reads what is still
    # sent for a while, so that the client gets its answer.
    body = b"555-1234\n" * (2 * 1024 * 1024 // 9)
    with connect(server) as sock:
        sock.sendall(b"POST /api/rank HTTP/1.1\r\nHost: h\r\nContent-Length: %d\r\n\r\n" % len(body))
        try:
            sock.sendall(body)
        except (BrokenPipeError, ConnectionResetError):
            pass
        data = response(sock)
    expect_equal(status_of(data), 413, "a body of 2 MiB")
    expect(b"longer than 1 MiB" in data, f"the reason: {data!r}")
    still_answering(server)
    # 1 MiB exactly is taken (and its numbers are more than one request ranks).
    body = (b"555-1234\n" * (1024 * 1024 // 9 + 1))[:1024 * 1024]
    status, _, data = server.request("POST", "/api/rank", body)
    expect_equal((status, json.loads(data)["error"]),
                 (400, "at most 10000 numbers in one request, not 116509"), "a body of 1 MiB")


def check_slow_clients(server: Server) -> None:
    """A byte a second: cut off with 408 once the request time is out, and
    meanwhile the others are answered at once, though the slow ones are
    more than the workers."""
    results = []

    def slow() -> None:
        with connect(server, timeout=30) as sock:
            start = time.monotonic()
            request = b"GET /health HTTP/1.1\r\nHost: h\r\n\r\n"
            try:
                for byte in request:
                    sock.sendall(bytes([byte]))
                    time.sleep(1)
            except (BrokenPipeError, ConnectionResetError):
                pass
            data = response(sock)
            results.append((data, time.monotonic() - start))

    threads = [threading.Thread(target=slow) for _ in range(20)]
    for thread in threads:
        thread.start()
    time.sleep(2)
    for _ in range(10):
        still_answering(server, within=0.5)
        time.sleep(0.5)
    for thread in threads:
        thread.join(40)
    expect_equal(len(results), 20, "slow clients done")
    for data, took in results:
        expect_equal(status_of(data), 408, "a byte a second")
        expect(9 < took < 13, f"cut off after {took:.1f} s, not about 10")
    server.wait_for_log(lambda line: line.startswith("GET /") and " 408 " in line)


def check_idle_client(server: Server) -> None:
    with connect(server) as sock:
        start = time.monotonic()
        data = response(sock)
        took = time.monotonic() - start
    expect_equal(data, b"", "what an idle connection gets")
    expect(4 < took < 7, f"an idle connection closed after {took:.1f} s, not about 5")


def check_paths_and_methods(server: Server) -> None:
    cases = [
        ("GET", "/../../../../etc/passwd", 404),
        ("GET", "/%2e%2e/%2e%2e/%2e%2e/etc/passwd", 404),
        ("GET", "/api/..%2f..%2f..%2fetc%2fpasswd", 404),
        ("GET", "//etc/passwd", 404),
        ("GET", "/lexiphon.js/../../CMakeLists.txt", 404),
        ("GET", "/index.html", 404),
        ("GET", "/src/serve/page/index.html", 404),
        ("GET", "/%ff%fe", 404),
        ("GET", "/api/words?number=%C3%28", 400),
        ("GET", "/api/words?number=%ff1234", 400),
        ("GET", "/api/number?text=%ED%A0%80", 200),  # no letter in it: as it stands
        ("DELETE", "/api/words?number=5", 405),
        ("PUT", "/", 405),
        ("OPTIONS", "/api/words", 405),
        ("POST", "/health", 405),
        ("GET", "/api/rank", 405),
        ("GET", "/api/worms", 404),
    ]
    for method, path, status in cases:
        got, headers, data = server.request(method, path)
        expect_equal(got, status, f"{method} {path}")
        expect(b"root:" not in data, f"{method} {path} gave a file")
        body = json.loads(data)
        if status != 200:
            expect("error" in body, f"{method} {path}: {body}")
        if status == 405:
            expect("Allow" in headers, f"{method} {path}: no Allow")
        for header in ("Content-Security-Policy", "X-Content-Type-Options"):
            expect(header in headers, f"{method} {path}: no {header}")
    _, _, data = server.request("GET", "/api/words?number=%C3%28")
    expect_equal(json.loads(data)["error"],
                 "'?(' is not a telephone number: the byte 0xC3 at column 1 is no digit, capital "
                 "letter or separator (blank - . / ( ) +)", "bad UTF-8 in the number")
    # Raw bytes in the path reach the log only as text.
    exchange(server, b"GET /\x1b[2J\xc3\x28 HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n")
    server.wait_for_log(lambda line: line.startswith("GET /?[2J?( 404 "))
    still_answering(server)


def check_pipelined(server: Server) -> None:
    data = exchange(server, b"GET /health HTTP/1.1\r\nHost: h\r\n\r\n"
                            b"GET /api/number?text=PAINTER HTTP/1.1\r\nHost: h\r\n"
                            b"Connection: close\r\n\r\n")
    expect_equal(data.count(b"HTTP/1.1 200 OK"), 2, "two answers to two requests")
    expect(data.endswith(b'{"digits":"7246837","text":"PAINTER"}'), f"in order: {data!r}")


def check_too_many_connections(server: Server) -> None:
    sockets = []
    try:
        for _ in range(512):
            sockets.append(connect(server))
        # The server has them all: the next is turned away at once.
        with connect(server) as extra:
            data = response(extra)
        expect_equal(status_of(data), 503, "a connection past the limit")
    finally:
        for sock in sockets:
            sock.close()
    time.sleep(0.3)
    still_answering(server)


def test(binary: str, dictionary: Path) -> None:
    with Server(binary, dictionary, "--jobs", "2") as server:
        check_refused_requests(server)
        check_large_body(server)
        check_paths_and_methods(server)
        check_pipelined(server)
        check_too_many_connections(server)
        check_idle_client(server)
        check_slow_clients(server)
        expect_equal(server.stop(), 0, "the status after SIGTERM")


if __name__ == "__main__":
    run(test)
