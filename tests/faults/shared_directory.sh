# A trap laid by another user in a sticky directory that everyone may write
# to, as in /tmp: a link named like root's list file that points at a file
# of root's, or a file of that user's own. The program follows the link and
# opens the file for no one but their owner or the directory's (70), whatever
# the machine's fs.protected_* settings say. Root's own link is followed.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fault_setup "$@"
need_other_user

shared="$FAULT_ROOT/tmp"
mkdir -p "$shared/dir" "$FAULT_ROOT/root"
chmod 1777 "$shared" "$shared/dir"
printf 'precious\n' >"$FAULT_ROOT/root/precious.txt"

as_other ln -s "$FAULT_ROOT/root/precious.txt" "$shared/dir/000-0000.LST" ||
  fault_skip "cannot act as another user"
[ "$(stat -c %u "$shared/dir/000-0000.LST")" = $other ] || fault_fail "the link is not the other user's"
probe_in "$shared/dir" list 000-0000.lst --words 9
expect_failures "70"
expect_gave_up
cmp "$FAULT_ROOT/root/precious.txt" <(printf 'precious\n') || fault_fail "root's file was written to"

# A link on the way to the file.
as_other ln -s "$FAULT_ROOT/root" "$shared/dir/sub"
probe_in "$shared" list 'dir\sub\precious.txt' --words 9
expect_failures "70"
cmp "$FAULT_ROOT/root/precious.txt" <(printf 'precious\n') || fault_fail "root's file was written to"

# A file and a FIFO of the other user's.
as_other sh -c "printf 'theirs\n' >'$shared/dir/THEIRS.LST' && mkfifo '$shared/dir/PIPE.LST'"
for name in theirs pipe; do
  probe_in "$shared/dir" list "$name.lst" --words 9
  expect_failures "70"
done
cmp "$shared/dir/THEIRS.LST" <(printf 'theirs\n') || fault_fail "the other user's file was written to"

# Root's own link in the same directory is followed.
: >"$FAULT_ROOT/root/MINE.LST"
ln -s "$FAULT_ROOT/root/MINE.LST" "$shared/dir/MINE.LST"
probe_in "$shared/dir" list mine.lst --words 9
expect_done
same_bytes "$FAULT_ROOT/root/MINE.LST" "$(reference_listing 9)"
echo "ok"
