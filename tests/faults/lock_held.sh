# A list file locked by another program fails with 70; once the other lets
# go, the retried opening succeeds and the listing is complete. Two
# listings never interleave in one file.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fault_setup "$@"
command -v flock >/dev/null || fault_skip "flock is not installed"

dir="$FAULT_ROOT/disk"
mkdir -p "$dir"
: >"$dir/HELD.LST"
flock -F -x "$dir/HELD.LST" sleep 60 &
holder=$!
fault_track "$holder"
for _ in $(seq 100); do flock -n -x "$dir/HELD.LST" true || break; sleep 0.05; done
flock -n -x "$dir/HELD.LST" true && fault_fail "the holder did not take the lock"

release="kill $holder; while ! flock -n -x '$dir/HELD.LST' true; do sleep 0.05; done"
probe_in "$dir" list held.lst --retries 1 --between "$release"
expect_failures "70"
expect_done
same_bytes "$dir/HELD.LST" "$(reference_listing 2187)"

# A second program opening the file while the first writes to it.
second="cd '$dir' && '$PROBE' list shared.lst --words 9 >'$FAULT_ROOT/second.out'; true"
probe_in "$dir" list shared.lst --words 9 --after-open "$second"
expect_done
grep -qx "failure 70 open" "$FAULT_ROOT/second.out" || fault_fail "the second opening was not refused"
same_bytes "$dir/SHARED.LST" "$(reference_listing 9)"
echo "ok"
