# A full disk: a block that is stored short ends the listing with 61, the
# file is closed with what it stored, and every retry fails with 52, at a
# write as at the closing: a listing with a lost tail never completes.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fault_setup "$@"

ref=$(reference_listing 2187)
[ "$(stat -c %s "$ref")" = 27045 ] || fault_fail "the reference listing is not 27045 bytes"

# A tmpfs where the list file, of SEED bytes, can grow to PAGES pages of its
# own and no further.
full_disk() {
  local dir=$1 seed=$2 pages=$3 block free
  fault_mount "$dir" size=128k
  head -c "$seed" /dev/zero | tr '\0' 'o' >"$dir/LIST.LST"
  block=$(fault_block_size "$dir")
  free=$(fault_free_blocks "$dir")
  [ "$free" -gt $((pages - 1)) ] || fault_skip "tmpfs has only $free blocks free"
  head -c $(((free - (pages - 1)) * block)) /dev/zero >"$dir/fill"
  [ "$(fault_free_blocks "$dir")" = $((pages - 1)) ] || fault_skip "tmpfs does not count whole blocks"
  FULL_AT=$((pages * block))
}

echo "--- full during the writing"
full_disk "$FAULT_ROOT/writing" 100 6
probe_in "$FAULT_ROOT/writing" list list.lst --retries 2
expect_failures "61 52 52"
expect_gave_up
[ "$(stat -c %s "$FAULT_ROOT/writing/LIST.LST")" = "$FULL_AT" ] ||
  fault_fail "the file does not hold what the disk took"
matches_from "$FAULT_ROOT/writing/LIST.LST" 100 "$ref"
[ "$(head -c 100 "$FAULT_ROOT/writing/LIST.LST" | tr -d o)" = "" ] || fault_fail "the old text changed"

echo "--- full during the closing"
# From byte 1700 the 52 full blocks end at 28324 and the last one of 421
# bytes crosses the end of the seventh page.
full_disk "$FAULT_ROOT/closing" 1700 7
[ $((1700 + 52 * 512)) -le "$FULL_AT" ] && [ $((1700 + 27045)) -gt "$FULL_AT" ] ||
  fault_skip "blocks of $((FULL_AT / 7)) bytes do not put the end into the last block"
probe_in "$FAULT_ROOT/closing" list list.lst --retries 2
expect_failures "61 52 52"
expect_failure_at "61 close"
expect_gave_up
[ "$(stat -c %s "$FAULT_ROOT/closing/LIST.LST")" = "$FULL_AT" ] ||
  fault_fail "the file does not hold what the disk took"
matches_from "$FAULT_ROOT/closing/LIST.LST" 1700 "$ref"

echo "--- a file size limit"
mkdir "$FAULT_ROOT/limit"
PROBE_OUT=$(cd "$FAULT_ROOT/limit" && ulimit -f 20 && "$PROBE" list list.lst --retries 1)
PROBE_STATUS=$?
printf '%s\n' "$PROBE_OUT" | sed 's/^/  probe: /'
expect_failures "61 52"
expect_gave_up
[ "$(stat -c %s "$FAULT_ROOT/limit/LIST.LST")" = 20480 ] || fault_fail "not cut at the limit"
matches_from "$FAULT_ROOT/limit/LIST.LST" 0 "$ref"
echo "ok"
