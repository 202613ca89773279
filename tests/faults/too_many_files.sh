# A directory with no room for another entry: creating the list file fails
# with 67 and leaves nothing behind; an existing file is still appended to.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fault_setup "$@"

dir="$FAULT_ROOT/entries"
fault_mount "$dir" size=1m,nr_inodes=3
: >"$dir/OLD.LST"
for i in 1 2 3 4 5; do { : >"$dir/f$i"; } 2>/dev/null || break; done
[ "$(stat -f -c %d "$dir")" = 0 ] || fault_skip "tmpfs still has free inodes"

probe_in "$dir" list new.lst --words 9
expect_failures "67"
expect_gave_up
[ ! -e "$dir/NEW.LST" ] || fault_fail "a file was left behind"

probe_in "$dir" list old.lst --words 9
expect_done
same_bytes "$dir/OLD.LST" "$(reference_listing 9)"
echo "ok"
