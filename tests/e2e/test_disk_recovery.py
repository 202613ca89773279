#!/usr/bin/env python3
"""The disk recovery screen over real failures that need no privileges, in one
run: a directory that does not exist (76: the two file-name lines; Space asks
for a new name offering the default, Enter takes it, the listing completes and
the file holds it once), then a list file locked by another process (70: the
write-protect lines; Space while the lock is held brings the screen back with
a new bell; once the holder is gone Space completes the listing, exact bytes).
Every error screen has the reverse heading on row 6 and keeps the title bar."""
import os
import shutil
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import Terminal, expect, expect_equal, run, work_directory  # noqa: E402
from listing import (DISK_NAME, DISK_WRITE_PROTECT, another, at, check_completion,  # noqa: E402
                     check_error_heading, check_rows, check_title_row, disk_screen, display,
                     enter_number, expect_bytes, file_listing, wait_for_question)



def prompt(digits):
    return f"Select a file name  (<Enter> = {display(digits)}.LST):  "


def selected(digits):
    return at(3, f"The phone number selected is {display(digits)}.")


def bells(output):
    return output.read_bytes().count(b"\x07") if output.exists() else 0


def wait_for_recovery(term, output, texts, bell, what):
    """Waits for the disk screen with its texts and the given count of bells."""
    term.wait_for(lambda: bells(output) >= bell, 10, f"{what}: bell {bell}")
    screen = term.wait_for_text(texts[17], row=17, column=4)
    screen = term.settle(quiet=0.2)
    expect_equal(bells(output), bell, f"{what}: bells so far", screen)
    check_error_heading(screen, what)
    check_rows(screen, disk_screen(texts), what)
    expect(not term.cursor().visible, f"{what}: cursor hidden", screen)
    return screen


def wait_for_retry_completion(term, digits, what):
    wait_for_question(term)
    screen = term.settle(quiet=0.2)
    check_completion(screen, digits, "Disk write completed.", what, row_10=selected(digits))


def missing_directory(term, output, work):
    enter_number(term, "5551234", first=True)
    term.type("d")
    term.wait_for_text(prompt("5551234"), row=13, column=3)
    term.type("nodir\\x.lst")
    term.press("Enter")
    screen = wait_for_recovery(term, output, DISK_NAME, 1, "missing directory")

    # Keys other than Space and Esc are swallowed without a sign.
    term.type("x1")
    term.press("Enter")
    term.press("Up")
    after = term.settle(quiet=0.5)
    expect(after == screen, "other keys changed the recovery screen", after)
    expect_equal(bells(output), 1, "no bell for other keys", after)

    term.press("Space")
    screen = term.wait_for_text(prompt("5551234"), row=13, column=3)
    check_title_row(screen, "new name")
    check_rows(screen, {10: selected("5551234"), 13: at(3, prompt("5551234"))}, "new name")
    cursor = term.cursor()
    expect(cursor.visible and (cursor.row, cursor.column) == (13, 50),
           f"cursor waiting at row 13 column 50: {cursor}", screen)

    term.press("Enter")
    wait_for_retry_completion(term, "5551234", "after the new name")
    expect_equal(sorted(os.listdir(work)), ["555-1234.LST"], "files after the retry")
    expect_bytes((work / "555-1234.LST").read_bytes(), file_listing("5551234"),
                 "555-1234.LST holds one listing")


def lock_is_held(path):
    return subprocess.run(["flock", "-n", "-x", str(path), "true"]).returncode != 0


def held_lock(term, output, work):
    held = work / "234-5678.LST"
    held.write_bytes(b"")
    holder = subprocess.Popen(["flock", "-F", "-x", str(held), "sleep", "60"])
    try:
        term.wait_for(lambda: lock_is_held(held), 10, "the holder's lock")
        another(term)
        enter_number(term, "2345678")
        term.type("d")
        term.wait_for_text(prompt("2345678"), row=13, column=3)
        term.press("Enter")
        wait_for_recovery(term, output, DISK_WRITE_PROTECT, 2, "lock held")

        # Still held: the retry fails again and the screen starts afresh.
        term.press("Space")
        wait_for_recovery(term, output, DISK_WRITE_PROTECT, 3, "lock still held")

        holder.kill()
        holder.wait()
        term.wait_for(lambda: not lock_is_held(held), 10, "the lock let go")
        term.press("Space")
        wait_for_retry_completion(term, "2345678", "after the lock let go")
        expect_bytes(held.read_bytes(), file_listing("2345678"), "234-5678.LST")
    finally:
        if holder.poll() is None:
            holder.kill()
            holder.wait()


def test(binary):
    if shutil.which("flock") is None:
        print("SKIP: flock is not installed")
        sys.exit(77)
    with work_directory("lexiphon-recovery-") as work, \
            Terminal(binary, cwd=str(work)) as term:
        output = term.record_output()
        missing_directory(term, output, work)
        held_lock(term, output, work)
        term.type("n")
        term.expect_exit(0)


if __name__ == "__main__":
    run(test)
