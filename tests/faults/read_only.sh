# A write-protected disk (a read-only mount): an existing file and a new one
# both fail with 70, and the existing file is left as it was.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fault_setup "$@"

dir="$FAULT_ROOT/disk"
mkdir -p "$dir"
printf 'old\r\n' >"$dir/OLD.LST"
mount --bind "$dir" "$dir" && mount -o remount,bind,ro "$dir" || fault_skip "no read-only bind mount"
touch "$dir/probe" 2>/dev/null && fault_skip "the bind mount is not read-only"

probe_in "$dir" list old.lst --words 9
expect_failures "70"
[ "$(cat "$dir/OLD.LST")" = $'old\r' ] || fault_fail "the existing file changed"

probe_in "$dir" list new.lst --words 9 --retries 1 --between "mount -o remount,bind,rw '$dir'"
expect_failures "70"
expect_done
same_bytes "$dir/NEW.LST" "$(reference_listing 9)"
echo "ok"
