# The printer redirected to a file: the printout is appended to what the file
# held, created when missing; a full disk under it is a printer out of paper.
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

full="$FAULT_ROOT/full"
fault_mount "$full" size=8k
head -c 8192 /dev/zero >"$full/fill" 2>/dev/null
probe_in "$full" printer "$full/out.prn" --words 9 --retries 1
expect_failures "27 27"
expect_gave_up
echo "ok"
