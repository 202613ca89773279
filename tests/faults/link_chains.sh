# Chains of links, laid by another user for root to follow. Every link of a
# chain obeys the rule of sticky directories that everyone may write to (a
# link there is followed only when it belongs to the user or the
# directory's owner), and in every directory a link that belongs neither to
# the user nor to root leads only to what belongs to the link's owner.
# Refused: 70 for the list file, 68 for the printer; the target unchanged.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fault_setup "$@"
need_other_user

shared="$FAULT_ROOT/tmp"
home="$FAULT_ROOT/home/other"
mkdir -p "$shared" "$home" "$FAULT_ROOT/root"
chmod 1777 "$shared"
chown $other:$other "$home"
precious="$FAULT_ROOT/root/precious.txt"
printf 'precious\n' >"$precious"
untouched() { cmp "$precious" <(printf 'precious\n') || fault_fail "root's file was written to: $1"; }

# Root's own link in the shared directory, to the other user's link there.
as_other ln -s "$precious" "$shared/evil" || fault_skip "cannot act as another user"
ln -s "$shared/evil" "$shared/ROOTLINK.LST"
probe_in "$shared" list rootlink.lst --words 9
expect_failures "70"
untouched "a chain in a shared directory, list file"
probe_in "$shared" printer "$shared/ROOTLINK.LST" --words 9
expect_failures "68"
untouched "a chain in a shared directory, printer"

# The other user's link in their own directory, to a file of root's.
as_other ln -s "$precious" "$home/THEIRS.LST"
probe_in "$home" list theirs.lst --words 9
expect_failures "70"
untouched "the other user's link, list file"
probe_in "$home" printer "$home/THEIRS.LST" --words 9
expect_failures "68"
untouched "the other user's link, printer"

# ... and through a link of root's that the other user's link points at.
ln -s "$precious" "$FAULT_ROOT/root/alias"
as_other ln -s "$FAULT_ROOT/root/alias" "$home/ALIAS.LST"
probe_in "$home" list alias.lst --words 9
expect_failures "70"
untouched "the other user's link to root's link"

# A directory of the way: the other user's link to root's directory.
as_other ln -s "$FAULT_ROOT/root" "$home/sub"
probe_in "$home" list 'sub\precious.txt' --words 9
expect_failures "70"
untouched "the other user's link to a directory"

# What the other user's link leads to is theirs: followed.
as_other sh -c "printf 'theirs\r\n' >'$home/own.txt' && ln -s own.txt '$home/OWN.LST'"
probe_in "$home" list own.lst --words 9
expect_done
cmp "$home/own.txt" <(printf 'theirs\r\n'; cat "$(reference_listing 9)") || fault_fail "the other user's own file"

# Root's own chain is followed, in the shared directory too.
: >"$FAULT_ROOT/root/MINE.LST"
ln -s "$FAULT_ROOT/root/MINE.LST" "$FAULT_ROOT/root/hop"
ln -s "$FAULT_ROOT/root/hop" "$shared/MINE.LST"
probe_in "$shared" list mine.lst --words 9
expect_done
same_bytes "$FAULT_ROOT/root/MINE.LST" "$(reference_listing 9)"

# A chain that never ends: path not found.
ln -s loop-b "$FAULT_ROOT/root/LOOP.LST"
ln -s LOOP.LST "$FAULT_ROOT/root/loop-b"
probe_in "$FAULT_ROOT/root" list loop.lst --words 9
expect_failures "76"
echo "ok"
