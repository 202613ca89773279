"""A CUPS server of the tests' own: Debian's cupsd, run as root on a free
loopback port with its own configuration, spool, cache, state and log
directories, no browsing, no web interface and no authentication, and queues
whose backend is the script beside this file (testlp), which writes what it
receives to one file per job.

    from private_cups import PrivateCups, skip_unless_cupsd

    skip_unless_cupsd()                  # exit 77 with the reason, where it cannot run
    with PrivateCups() as cups:
        cups.add_queue("office", default=True)
        env = cups.env                   # CUPS_SERVER=127.0.0.1:PORT for the program
        ...                              # the program prints
        jobs = cups.wait_for_jobs("office", 1)   # [bytes of job 1]
        cups.disable("office")           # cupsdisable: the queue stops
        cups.report_media_empty("office")  # the next job stops the queue, out of paper
        cups.stop(); cups.start()        # the server goes away and comes back

Nothing of it is seen outside its temporary directory, and everything it
started is ended when the block is left.
"""

from __future__ import annotations

import fcntl
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
from pathlib import Path
from typing import Optional

SKIP = 77
HERE = Path(__file__).resolve().parent
CUPS_SERVER_BIN = Path("/usr/lib/cups")


def skip(reason: str) -> None:
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


def skip_unless_cupsd() -> None:
    """Exits 77 where a private cupsd cannot run here, or the program was
    built without libcups."""
    if os.environ.get("LEXIPHON_BUILT_WITHOUT_CUPS"):
        skip("the program was built without libcups (libcups2-dev)")
    if os.geteuid() != 0:
        skip("a private cupsd runs as root")
    for tool in ("cupsd", "lpadmin", "cupsenable", "cupsdisable", "lpstat", "lp"):
        if shutil.which(tool) is None:
            skip(f"{tool} is not installed (tools/deps installs cups-daemon and cups-client)")
    if not (CUPS_SERVER_BIN / "daemon" / "cups-exec").exists():
        skip("cups-exec is missing from /usr/lib/cups/daemon")


# cupsd listens with SO_REUSEPORT: a second cupsd on the same port starts
# without a word and takes half the connections. So the tests pick ports and
# start their servers one at a time, under this lock, and a server that is
# down keeps its port reserved (bound, not listening) until it starts again.
PORT_LOCK = Path(tempfile.gettempdir()) / "lexiphon-cups-ports.lock"


class PortLock:
    def __enter__(self):
        self._file = open(PORT_LOCK, "a")
        fcntl.flock(self._file, fcntl.LOCK_EX)
        return self

    def __exit__(self, *exc):
        fcntl.flock(self._file, fcntl.LOCK_UN)
        self._file.close()


def reserve_port(port: int = 0) -> socket.socket:
    """A socket bound to a loopback port (a free one for 0), not listening:
    a connection to it is refused, and no other test gets the port."""
    holder = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    holder.bind(("127.0.0.1", port))
    return holder


CUPSD_CONF = """\
LogLevel info
Listen 127.0.0.1:{port}
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
# Jobs end at once and leave nothing behind.
PreserveJobHistory No
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
"""

CUPS_FILES_CONF = """\
ServerRoot {root}/conf
RequestRoot {root}/spool
CacheDir {root}/cache
StateDir {root}/state
TempDir {root}/tmp
ServerBin {root}/bin
ErrorLog {root}/log/error_log
AccessLog {root}/log/access_log
PageLog {root}/log/page_log
SystemGroup root
"""


class PrivateCups:
    def __init__(self):
        self.root = Path(tempfile.mkdtemp(prefix="lexiphon-cups-"))
        with PortLock():
            self._reserved: Optional[socket.socket] = reserve_port()
        self.port = self._reserved.getsockname()[1]
        self.process: Optional[subprocess.Popen] = None
        for name in ("conf", "spool", "cache", "state", "tmp", "log", "bin/backend", "out"):
            (self.root / name).mkdir(parents=True)
        (self.root / "bin" / "daemon").symlink_to(CUPS_SERVER_BIN / "daemon")
        # 0700: cupsd runs the backend as root, so it may write anywhere.
        backend = self.root / "bin" / "backend" / "testlp"
        shutil.copy(HERE / "testlp", backend)
        backend.chmod(0o700)
        self._write_config()

    def _write_config(self) -> None:
        (self.root / "conf" / "cupsd.conf").write_text(CUPSD_CONF.format(port=self.port))
        (self.root / "conf" / "cups-files.conf").write_text(
            CUPS_FILES_CONF.format(root=self.root))

    # The server.

    @property
    def server(self) -> str:
        return f"127.0.0.1:{self.port}"

    @property
    def env(self) -> dict:
        """What the program and the CUPS tools need to find this server."""
        return {"CUPS_SERVER": self.server}

    def start(self, timeout: float = 15) -> None:
        with PortLock():
            self._reserved.close()
            self._reserved = None
            log = open(self.root / "log" / "cupsd.out", "ab")
            self.process = subprocess.Popen(
                ["cupsd", "-f", "-c", str(self.root / "conf" / "cupsd.conf"),
                 "-s", str(self.root / "conf" / "cups-files.conf")],
                stdin=subprocess.DEVNULL, stdout=log, stderr=log)
            log.close()
            self._wait_until_answering(timeout)

    def _wait_until_answering(self, timeout: float) -> None:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise AssertionError(f"cupsd ended at start ({self.process.returncode}):\n"
                                     + self.log_tail())
            # lpstat -r exits 0 either way; only its words tell.
            answer = self._tool(["lpstat", "-r"], check=False)
            if answer.stdout.strip() == "scheduler is running":
                return
            time.sleep(0.05)
        raise AssertionError("cupsd did not answer within its start time\n" + self.log_tail())

    def stop(self) -> None:
        """Ends the server as an administrator does (SIGTERM), and waits."""
        if self.process is None:
            return
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process = None
        # Connections in TIME_WAIT may still hold the port.
        for _ in range(100):
            try:
                holder = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                holder.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                holder.bind(("127.0.0.1", self.port))
                self._reserved = holder
                return
            except OSError:
                holder.close()
                time.sleep(0.05)
        raise AssertionError(f"port {self.port} taken while cupsd was down")

    def pause(self) -> None:
        """The server stalls: it is there but takes nothing (SIGSTOP)."""
        self.process.send_signal(signal.SIGSTOP)

    def resume(self) -> None:
        self.process.send_signal(signal.SIGCONT)

    def log_tail(self, lines: int = 30) -> str:
        texts = []
        for name in ("cupsd.out", "error_log"):
            path = self.root / "log" / name
            if path.exists():
                texts += path.read_text(errors="replace").splitlines()[-lines:]
        return "\n".join(texts)

    def _tool(self, command: list, check: bool = True) -> subprocess.CompletedProcess:
        env = dict(os.environ, **self.env)
        done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=30)
        if check and done.returncode != 0:
            raise AssertionError(f"{' '.join(command)} failed: {done.stderr.strip()}")
        return done

    # Queues.

    def output(self, queue: str) -> Path:
        return self.root / "out" / queue

    def add_queue(self, queue: str, default: bool = False) -> None:
        """A raw queue: the backend gets the job's bytes exactly as sent."""
        self.output(queue).mkdir(parents=True, exist_ok=True)
        self._tool(["lpadmin", "-p", queue, "-E", "-v", f"testlp:{self.output(queue)}"])
        if default:
            self._tool(["lpadmin", "-d", queue])

    def disable(self, queue: str) -> None:
        self._tool(["cupsdisable", queue])

    def enable(self, queue: str) -> None:
        self._tool(["cupsenable", queue])

    def report_media_empty(self, queue: str, on: bool = True) -> None:
        """While on, the backend reports media-empty-error and stops the queue
        instead of printing."""
        flag = self.output(queue) / "media-empty"
        if on:
            flag.touch()
        else:
            flag.unlink(missing_ok=True)

    def submit(self, queue: str, data: bytes) -> None:
        """A job of someone else's, through lp."""
        path = self.root / "tmp-submit"
        path.write_bytes(data)
        self._tool(["lp", "-d", queue, "-o", "raw", str(path)])

    def queue_state(self, queue: str) -> str:
        return self._tool(["lpstat", "-p", queue, "-l"], check=False).stdout

    def pending_jobs(self, queue: str) -> list:
        """The ids of the queue's jobs that have not ended."""
        listing = self._tool(["lpstat", "-o", queue], check=False).stdout
        return [line.split()[0] for line in listing.splitlines() if line.strip()]

    # What was printed.

    def jobs(self, queue: str) -> list:
        """The bytes of every job that the backend printed, by job id."""
        files = sorted((p for p in self.output(queue).glob("job-*") if p.suffix != ".part"),
                       key=lambda p: int(p.name.split("-")[1]))
        return [p.read_bytes() for p in files]

    def wait_for_jobs(self, queue: str, count: int, timeout: float = 20) -> list:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            jobs = self.jobs(queue)
            if len(jobs) >= count:
                return jobs
            time.sleep(0.05)
        raise AssertionError(f"{queue}: {len(self.jobs(queue))} jobs printed, expected {count}\n"
                             + self.queue_state(queue) + "\n" + self.log_tail())

    def wait_for_state(self, queue: str, text: str, timeout: float = 20) -> str:
        """Waits until lpstat -p -l on the queue mentions the text."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            state = self.queue_state(queue)
            if text in state:
                return state
            time.sleep(0.05)
        raise AssertionError(f"{queue}: never '{text}':\n{self.queue_state(queue)}")

    # The block.

    def __enter__(self) -> "PrivateCups":
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def close(self) -> None:
        if self.process is not None and self.process.poll() is None:
            self.process.send_signal(signal.SIGCONT)
        self.stop()
        if self._reserved is not None:
            self._reserved.close()
            self._reserved = None
        shutil.rmtree(self.root, ignore_errors=True)
