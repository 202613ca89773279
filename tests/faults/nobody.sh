# The program run as nobody (no groups, no powers): in a working directory
# that nobody may not write to, one that may be searched but not read, a
# directory of nobody's own (also one that nobody may write to but not
# read, whose new entry is then synced through its file system), a shared
# directory with root's link to root's file, and the printer to a file
# where nobody may not create one.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fault_setup "$@"
command -v setpriv >/dev/null || fault_skip "setpriv is not installed"
nobody=65534
as_nobody() { setpriv --reuid=$nobody --regid=$nobody --clear-groups "$@"; }
as_nobody true 2>/dev/null || fault_skip "cannot run as nobody"
probe_as_nobody() {
  local dir=$1
  shift
  PROBE_OUT=$(cd "$dir" && timeout 120 setpriv --reuid=$nobody --regid=$nobody --clear-groups \
    "$PROBE" "$@")
  PROBE_STATUS=$?
  printf '%s\n' "$PROBE_OUT" | sed 's/^/  probe: /'
}
chmod 755 "$FAULT_ROOT"
ref=$(reference_listing 9)

# A working directory of root's: nothing may be created, an open file may
# be appended to.
work="$FAULT_ROOT/work"
mkdir -p "$work"
printf 'old\r\n' >"$work/OUT.LST"
chmod 666 "$work/OUT.LST"
as_nobody touch "$work/x" 2>/dev/null && fault_skip "nobody may write to root's directory"
probe_as_nobody "$work" list 555-1234.lst --words 9
expect_failures "75"
[ ! -e "$work/555-1234.LST" ] || fault_fail "a file was created in a directory nobody may not write to"
probe_as_nobody "$work" list out.lst --words 9
expect_done
cmp "$work/OUT.LST" <(printf 'old\r\n'; cat "$ref") || fault_fail "the open file's listing"

# Searched but not read: the name is taken as typed, in capitals.
chmod 711 "$work"
: >"$work/HIDDEN.LST"
chmod 666 "$work/HIDDEN.LST"
probe_as_nobody "$work" list hidden.lst --words 9
expect_done
same_bytes "$work/HIDDEN.LST" "$ref"

# Nobody's own directory, and one nobody may write to but not read.
own="$FAULT_ROOT/own"
mkdir -p "$own/blind"
chown -R $nobody:$nobody "$own"
chmod 300 "$own/blind"
probe_as_nobody "$own" list new.lst --words 9
expect_done
same_bytes "$own/NEW.LST" "$ref"
[ "$(stat -c %u "$own/NEW.LST")" = $nobody ] || fault_fail "the new file is not nobody's"
probe_as_nobody "$own/blind" list new.lst --words 9
expect_done
same_bytes "$own/blind/NEW.LST" "$ref"

# Root's link in a shared directory, to root's file: followed, and refused
# by the file itself.
shared="$FAULT_ROOT/tmp"
mkdir -p "$shared"
chmod 1777 "$shared"
printf 'root\n' >"$FAULT_ROOT/ROOT.TXT"
ln -s "$FAULT_ROOT/ROOT.TXT" "$shared/LINK.LST"
probe_as_nobody "$shared" list link.lst --words 9
expect_failures "75"
cmp "$FAULT_ROOT/ROOT.TXT" <(printf 'root\n') || fault_fail "root's file was written to"

# The printer to a file that nobody may not create, or not write.
probe_as_nobody "$own" printer "$work/NEW.PRN" --words 9
expect_failures "68"
probe_as_nobody "$own" printer "$FAULT_ROOT/ROOT.TXT" --words 9
expect_failures "68"
probe_as_nobody "$own" printer "$own/OUT.PRN" --words 9
expect_done
echo "ok"
