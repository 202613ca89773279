#!/usr/bin/env python3
"""libcups and the thirty libraries it brings are not loaded while the
program only shows screens: they come with the first printout that asks a
CUPS server for the printer, here one that no server answers, so the
printout falls to /dev/lp0 and the printer screen shows."""
import ctypes.util
import os
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))
from harness import Terminal, expect, run  # noqa: E402
from listing import enter_number  # noqa: E402
from private_cups import reserve_port, skip  # noqa: E402


def loads_libcups(pid: int) -> bool:
    return "libcups.so" in Path(f"/proc/{pid}/maps").read_text()


def test(binary):
    if os.environ.get("LEXIPHON_BUILT_WITHOUT_CUPS"):
        skip("the program was built without libcups (libcups2-dev)")
    if ctypes.util.find_library("cups") is None:
        skip("libcups.so.2 is not installed")
    with reserve_port() as holder, tempfile.TemporaryDirectory() as work:
        port = holder.getsockname()[1]
        env = {"CUPS_SERVER": f"127.0.0.1:{port}", "LEXIPHON_LPT1": None}
        with Terminal(binary, cwd=work, env=env) as term:
            enter_number(term, "2345678", first=True)
            term.wait_for_text("Send output to", row=13, column=3)
            pid = term.program_pid()
            expect(not loads_libcups(pid), "libcups loaded before anything was printed")
            term.type("p")
            term.wait_for_text("Unable to use the printer", row=10, timeout=20)
            expect(loads_libcups(pid), "libcups not loaded by a printout that asked CUPS")


if __name__ == "__main__":
    run(test)
