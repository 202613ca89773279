# The printer redirected to a file: the printout is appended to what the file
# held, created when missing; a full disk under it is a printer out of paper.
# The file is locked while a printout goes in: a lock held by another
# program, or a list file of the same name being written, is a printer that
# is not ready (24) until it is free. Each printout opens the file anew, so
# one deleted or moved between two printouts is made again.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fault_setup "$@"

dir="$FAULT_ROOT/spool"
mkdir -p "$dir"
probe_in "$dir" printer "$dir/out.prn"
expect_done
[ "$(stat -c %s "$dir/out.prn")" = 27042 ] || fault_fail "the printout is not 27042 bytes"
[ "$(tail -c 3 "$dir/out.prn" | od -An -tx1 | tr -d ' ')" = 0c0d0a ] ||
  fault_fail "the printout does not end with a form feed and a line end"
ref=$(reference_listing 2187)
cmp <(head -c 27039 "$dir/out.prn") <(head -c 27039 "$ref") || fault_fail "the printed lines differ from the file's"

printf 'earlier\r\n' >"$dir/kept.prn"
probe_in "$dir" printer kept.prn --words 1
expect_done
probe_in "$dir" printer fresh.prn --words 1
cmp "$dir/kept.prn" <(printf 'earlier\r\n'; cat "$dir/fresh.prn") || fault_fail "the printout was not appended"

command -v flock >/dev/null || fault_skip "flock is not installed"
printf 'earlier\r\n' >"$dir/held.prn"
flock -F -x "$dir/held.prn" sleep 60 &
holder=$!
fault_track "$holder"
for _ in $(seq 100); do flock -n -x "$dir/held.prn" true || break; sleep 0.05; done
release="kill $holder; while ! flock -n -x '$dir/held.prn' true; do sleep 0.05; done"
probe_in "$dir" printer "$dir/held.prn" --words 9 --retries 1 --between "$release"
expect_failures "24"
expect_failure_at "24 write 1"
expect_done
cmp "$dir/held.prn" <(printf 'earlier\r\n'; cat "$(reference_printout 9)") || fault_fail "the held file's printout"

second="'$PROBE' printer '$dir/SHARED.PRN' --words 9 >'$FAULT_ROOT/second.out'; true"
probe_in "$dir" list shared.prn --words 9 --after-open "$second"
expect_done
grep -qx "failure 24 write 1" "$FAULT_ROOT/second.out" || fault_fail "the printout went into the list file"
same_bytes "$dir/SHARED.PRN" "$(reference_listing 9)"

probe_in "$dir" printer "$dir/twice.prn" --words 9 --printouts 2 --between-printouts "rm '$dir/twice.prn'"
expect_done
same_bytes "$dir/twice.prn" "$(reference_printout 9)"
probe_in "$dir" printer "$dir/twice.prn" --words 9 --printouts 2 --between-printouts "mv '$dir/twice.prn' '$dir/moved.prn'"
expect_done
same_bytes "$dir/twice.prn" "$(reference_printout 9)"
cmp "$dir/moved.prn" <(cat "$(reference_printout 9)" "$(reference_printout 9)") || fault_fail "the moved file"

full="$FAULT_ROOT/full"
fault_mount "$full" size=8k
head -c 8192 /dev/zero >"$full/fill" 2>/dev/null
probe_in "$full" printer "$full/out.prn" --words 9 --retries 1
expect_failures "27 27"
expect_gave_up
echo "ok"
