#!/usr/bin/env python3
"""The disk recovery screen over real mounts, in one run in a private mount
namespace (needs root): the working directory write-protected by a read-only
bind mount (70: the write-protect lines; made writable again, Space completes
the listing with exact bytes), then a full tmpfs (61: the full-or-defective
lines; Space retries into a closed file, 52: the unidentified problem; Esc
ends the program with the closing box and exit status 0, and the file holds
what it held before and the start of the listing, nothing else)."""
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import BOX, Terminal, expect_equal, run  # noqa: E402
from listing import (DISK_FULL, DISK_UNIDENTIFIED, DISK_WRITE_PROTECT, another, at,  # noqa: E402
                     check_completion, check_error_heading, check_rows, disk_screen, display,
                     enter_number, expect_bytes, file_listing, wait_for_question)

MARK = "LEXIPHON_E2E_NAMESPACE"
SEED = b"o" * 100
PAGES = 5  # what the list file may take on the full disk: less than 27045 bytes


def skip(reason):
    print(f"SKIP: {reason}")
    sys.exit(77)


def into_namespace():
    """Runs this script again in a private mount namespace of its own: the
    tmux server it starts, and so the program, live in it too."""
    if os.environ.get(MARK) == "1":
        return
    if os.geteuid() != 0:
        skip("mounting needs root")
    if shutil.which("unshare") is None:
        skip("unshare is not installed")
    if subprocess.run(["unshare", "-m", "--propagation", "private", "true"],
                      stderr=subprocess.DEVNULL).returncode != 0:
        skip("no private mount namespace on this machine")
    os.environ[MARK] = "1"
    sys.stdout.flush()
    os.execvp("unshare", ["unshare", "-m", "--propagation", "private", sys.executable,
                          str(Path(__file__).resolve()), *sys.argv[1:]])


def mount(*args):
    result = subprocess.run(["mount", *args], capture_output=True, text=True)
    if result.returncode != 0:
        skip(f"mount {' '.join(args)}: {result.stderr.strip()}")


def full_disk(directory):
    """A tmpfs on which the seeded LIST.LST can grow to PAGES pages and no
    further."""
    mount("-t", "tmpfs", "-o", "size=64k", "tmpfs", str(directory))
    (directory / "LIST.LST").write_bytes(SEED)
    fs = os.statvfs(directory)
    if fs.f_bavail < PAGES:
        skip(f"the tmpfs has only {fs.f_bavail} blocks free")
    # The seed holds one page already.
    (directory / "fill").write_bytes(b"\0" * ((fs.f_bavail - (PAGES - 1)) * fs.f_bsize))
    if os.statvfs(directory).f_bavail != PAGES - 1:
        skip("tmpfs does not count whole blocks")
    return PAGES * fs.f_bsize


def bells(output):
    return output.read_bytes().count(b"\x07") if output.exists() else 0


def wait_for_recovery(term, output, texts, bell, what):
    term.wait_for(lambda: bells(output) >= bell, 15, f"{what}: bell {bell}")
    term.wait_for_text(texts[17], row=17, column=4)
    screen = term.settle(quiet=0.2)
    expect_equal(bells(output), bell, f"{what}: bells so far", screen)
    check_error_heading(screen, what)
    check_rows(screen, disk_screen(texts), what)
    return screen


def read_only(term, output, disk):
    enter_number(term, "5551234", first=True)
    term.type("d")
    term.wait_for_text("Select a file name", row=13, column=3)
    term.press("Enter")
    wait_for_recovery(term, output, DISK_WRITE_PROTECT, 1, "read-only disk")
    expect_equal(sorted(os.listdir(disk)), ["full"], "nothing created on the read-only disk")

    mount("-o", "remount,bind,rw", str(disk))
    term.press("Space")
    wait_for_question(term, timeout=15)
    screen = term.settle(quiet=0.2)
    check_completion(screen, "5551234", "Disk write completed.", "after the remount",
                     row_10=at(3, f"The phone number selected is {display('5551234')}."))
    expect_bytes((disk / "555-1234.LST").read_bytes(), file_listing("5551234"),
                 "555-1234.LST after the remount")


def disk_full(term, output, disk, room):
    another(term)
    enter_number(term, "2345678")
    term.type("d")
    term.wait_for_text("Select a file name", row=13, column=3)
    term.type("full\\list.lst")
    term.press("Enter")
    wait_for_recovery(term, output, DISK_FULL, 2, "full disk")

    # The full disk closed the file: the retried write finds it closed.
    term.press("Space")
    wait_for_recovery(term, output, DISK_UNIDENTIFIED, 3, "write after the full disk")
    term.press("Space")
    wait_for_recovery(term, output, DISK_UNIDENTIFIED, 4, "again after the full disk")

    term.escape()
    expect_equal(term.exit_status(timeout=10), 0, "exit status after Esc")
    screen = term.settle()
    expect_equal(screen.text(1, 1, 72), BOX["top_left"] + BOX["horizontal"] * 70
                 + BOX["top_right"], "closing box", screen)
    for row in range(5, 26):
        expect_equal(screen.text(row), " " * 80, f"row {row} blank after the end", screen)

    stored = (disk / "full" / "LIST.LST").read_bytes()
    expect_equal(len(stored), room, "LIST.LST fills the disk")
    expect_bytes(stored, SEED + file_listing("2345678")[:room - len(SEED)],
                 "LIST.LST: the old text, then the start of the listing and nothing else")


def test(binary):
    root = Path(tempfile.mkdtemp(prefix="lexiphon-mounts-"))
    try:
        mount("-t", "tmpfs", "-o", "size=4m", "tmpfs", str(root))
        disk = root / "disk"
        disk.mkdir()
        (disk / "full").mkdir()
        mount("--bind", str(disk), str(disk))
        mount("-o", "remount,bind,ro", str(disk))
        try:
            (disk / "probe").write_bytes(b"")
            skip("the bind mount is not read-only")
        except OSError:
            pass
        room = full_disk(disk / "full")
        with Terminal(binary, cwd=str(disk)) as term:
            output = term.record_output()
            read_only(term, output, disk)
            disk_full(term, output, disk, room)
    finally:
        subprocess.run(["umount", "-R", str(root)], stderr=subprocess.DEVNULL)
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    into_namespace()
    run(test)
