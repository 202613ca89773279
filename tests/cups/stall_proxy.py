"""A loopback TCP relay between the program and a CUPS server that can hold
a printout in the middle, so that a test can stop the server at a known
point of it:

    with StallProxy(cups.port, trigger=b"BEHK") as proxy:
        env = {"CUPS_SERVER": proxy.server}
        ...                          # the program starts printing
        proxy.held.wait(10)          # the server has got the printout up to BEHK
        cups.stop()                  # the relay then closes the program's side

Once the client's bytes have carried the trigger, the relay forwards nothing
more from that connection; every later connection passes untouched. When the
server closes a connection, the relay closes the program's side of it.

With lose_answer=True the request that carries the trigger reaches the
server whole, but the server's answer to it never reaches the program: the
server has done what was asked (made the job) and the program does not know.

    with StallProxy(cups.port, trigger=b"job-name", lose_answer=True) as proxy:
"""

from __future__ import annotations

import socket
import threading


class StallProxy:
    def __init__(self, upstream_port: int, trigger: bytes, lose_answer: bool = False):
        self.upstream = ("127.0.0.1", upstream_port)
        self.trigger = trigger
        self.lose_answer = lose_answer
        self._losing: set = set()
        self.held = threading.Event()
        self._listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._listener.bind(("127.0.0.1", 0))
        self._listener.listen(16)
        self.port = self._listener.getsockname()[1]
        self._sockets: list[socket.socket] = []
        self._lock = threading.Lock()
        self._closed = False
        threading.Thread(target=self._accept, daemon=True).start()

    @property
    def server(self) -> str:
        return f"127.0.0.1:{self.port}"

    def _accept(self) -> None:
        while True:
            try:
                client, _ = self._listener.accept()
            except OSError:
                return
            try:
                server = socket.create_connection(self.upstream, timeout=5)
                server.settimeout(None)
            except OSError:
                client.close()
                continue
            with self._lock:
                if self._closed:
                    client.close()
                    server.close()
                    return
                self._sockets += [client, server]
            threading.Thread(target=self._from_client, args=(client, server), daemon=True).start()
            threading.Thread(target=self._from_server, args=(server, client), daemon=True).start()

    def _from_client(self, client: socket.socket, server: socket.socket) -> None:
        seen = b""
        try:
            while True:
                data = client.recv(65536)
                if not data:
                    server.shutdown(socket.SHUT_WR)
                    return
                if not self.held.is_set():
                    seen = (seen + data)[-(len(data) + len(self.trigger)):]
                    at = seen.find(self.trigger)
                    if at >= 0 and self.lose_answer:
                        self._losing.add(server)
                        self.held.set()
                    elif at >= 0:
                        # Forward up to the trigger's end, then nothing more.
                        keep = len(data) - (len(seen) - at - len(self.trigger))
                        server.sendall(data[:keep])
                        self.held.set()
                        return
                server.sendall(data)
        except OSError:
            return

    def _from_server(self, server: socket.socket, client: socket.socket) -> None:
        try:
            while True:
                data = server.recv(65536)
                if not data:
                    break
                if server not in self._losing:
                    client.sendall(data)
        except OSError:
            pass
        # The server is gone: so is the program's connection, unless its
        # answer is the one lost: then the program waits for it.
        if server in self._losing:
            return
        for sock in (client, server):
            try:
                sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            sock.close()

    def close(self) -> None:
        with self._lock:
            self._closed = True
            sockets = list(self._sockets)
        self._listener.close()
        for sock in sockets:
            try:
                sock.close()
            except OSError:
                pass

    def __enter__(self) -> "StallProxy":
        return self

    def __exit__(self, *exc) -> None:
        self.close()
