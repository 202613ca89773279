# The printer redirected to a FIFO, as to a print spooler: without a reader
# the first byte fails with 24 and the channel stays not opened; every retry
# tries the opening anew, and once a reader is there the printout goes to it
# whole.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fault_setup "$@"

dir="$FAULT_ROOT/spool"
mkdir -p "$dir"
mkfifo "$dir/lp" || fault_skip "mkfifo failed"

probe_in "$dir" printer "$dir/lp" --words 9 --retries 2
expect_failures "24 24 24"
expect_gave_up

# The reader starts after the first failure; until it has the FIFO open the
# retries keep failing with 24.
reader="[ -e '$dir/started' ] || { touch '$dir/started'; cat '$dir/lp' >'$dir/printout' & }; sleep 0.2"
probe_in "$dir" printer "$dir/lp" --retries 20 --between "$reader"
expect_done
printf '%s\n' "$PROBE_OUT" | awk '$1 == "failure" && $2 != 24 { exit 1 }' || fault_fail "a failure other than 24"
expect_failure_at "24 write 1"
for _ in $(seq 100); do
  [ "$(stat -c %s "$dir/printout" 2>/dev/null)" = 27042 ] && break
  sleep 0.05
done
[ "$(stat -c %s "$dir/printout")" = 27042 ] || fault_fail "the reader did not get the whole printout"
echo "ok"
