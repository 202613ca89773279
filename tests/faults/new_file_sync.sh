# A new file's name reaches the disk with its bytes: the closing syncs the
# directory that the opening created the file in, and a failure there is a
# failed closing (57 for the list file, 25 for a printout file), not a
# listing reported as done. strace makes the directory's fsync fail.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fault_setup "$@"
command -v strace >/dev/null || fault_skip "strace is not installed"
failing_fsync() { strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:error=EIO:when=1 "$@"; }
strace -o /dev/null true 2>/dev/null || fault_skip "strace cannot trace here"

dir="$FAULT_ROOT/disk"
mkdir -p "$dir"
out=$(cd "$dir" && failing_fsync "$PROBE" list new.lst --words 9 --retries 1)
PROBE_OUT=$out PROBE_STATUS=0
printf '%s\n' "$out" | sed 's/^/  probe: /'
expect_failures "57"
expect_failure_at "57 close"
same_bytes "$dir/NEW.LST" "$(reference_listing 9)"

# An existing file: nothing to fail.
out=$(cd "$dir" && failing_fsync "$PROBE" list new.lst --words 9)
PROBE_OUT=$out
expect_failures ""

out=$(cd "$dir" && failing_fsync "$PROBE" printer "$dir/new.prn" --words 9 --retries 1)
PROBE_OUT=$out
printf '%s\n' "$out" | sed 's/^/  probe: /'
expect_failures "25"
expect_failure_at "25 end"
same_bytes "$dir/new.prn" "$(reference_printout 9)"
echo "ok"
