# A FIFO as the list file. Without a reader the drive is not ready (71)
# before any byte, and the retry opens it once a reader is there. A reader
# that holds it open and reads nothing makes the drive not ready after ten
# seconds instead of holding the program for good; once it reads again, the
# retry sends exactly the bytes it had not taken.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fault_setup "$@"
command -v python3 >/dev/null || fault_skip "python3 is not installed"
PROBE_TIMEOUT=60

dir="$FAULT_ROOT/spool"
mkdir -p "$dir"
mkfifo "$dir/LIST.LST" || fault_skip "mkfifo failed"

reader="[ -e '$dir/started' ] || { touch '$dir/started'; cat '$dir/LIST.LST' >'$dir/first' & }; sleep 0.2"
probe_in "$dir" list list.lst --retries 10 --between "$reader"
expect_done
expect_failure_at "71 open"
printf '%s\n' "$PROBE_OUT" | awk '$1 == "failure" && ($2 != 71 || $3 != "open") { exit 1 }' ||
  fault_fail "a failure other than 71 at the opening"
for _ in $(seq 100); do cmp -s "$dir/first" "$(reference_listing 2187)" && break; sleep 0.05; done
same_bytes "$dir/first" "$(reference_listing 2187)"

# The stalled reader: a pipe of one page, not read until SIGUSR1.
python3 - "$dir/LIST.LST" "$dir/second" "$dir/reader.pid" <<'PY' &
import fcntl, os, signal, sys
fifo, out, pid_file = sys.argv[1:]
go = []
signal.signal(signal.SIGUSR1, lambda *_: go.append(1))
fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
fcntl.fcntl(fd, fcntl.F_SETPIPE_SZ, 4096)
with open(pid_file, "w") as f:
    f.write(str(os.getpid()))
while not go:
    signal.pause()
os.set_blocking(fd, True)
with open(out, "wb") as sink:
    while chunk := os.read(fd, 65536):
        sink.write(chunk)
PY
fault_track $!
for _ in $(seq 100); do [ -s "$dir/reader.pid" ] && break; sleep 0.05; done
[ -s "$dir/reader.pid" ] || fault_fail "the reader did not start"
started=$(date +%s)
probe_in "$dir" list list.lst --retries 1 --between "[ \$((\$(date +%s) - $started)) -ge 10 ] || echo early; kill -USR1 $(cat "$dir/reader.pid")"
expect_failures "71"
expect_done
printf '%s\n' "$PROBE_OUT" | grep -qx early && fault_fail "not ready sooner than ten seconds"
for _ in $(seq 100); do cmp -s "$dir/second" "$(reference_listing 2187)" && break; sleep 0.05; done
same_bytes "$dir/second" "$(reference_listing 2187)"
echo "ok"
