# Files and directories that refuse the program (run without root's powers):
# a read-only file, a file that grants writing only, and a directory where no
# file may be created all fail with 75 and are left as they were.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fault_setup "$@"
command -v setpriv >/dev/null || fault_skip "setpriv is not installed"
unprivileged() {
  setpriv --inh-caps=-all --ambient-caps=-all --bounding-set=-all \
    --securebits=+noroot,+noroot_locked -- "$@"
}
unprivileged true 2>/dev/null || fault_skip "setpriv cannot drop root's powers here"

dir="$FAULT_ROOT/disk"
mkdir -p "$dir/closed"
printf 'keep' >"$dir/READ.LST"
chmod 444 "$dir/READ.LST"
printf 'keep' >"$dir/WRITE.LST"
chmod 222 "$dir/WRITE.LST"
chmod 555 "$dir/closed"
unprivileged touch "$dir/closed/x" 2>/dev/null && fault_skip "root's powers were not dropped"

for name in read.lst write.lst 'closed\new.lst'; do
  PROBE_OUT=$(cd "$dir" && unprivileged "$PROBE" list "$name" --words 9)
  PROBE_STATUS=$?
  printf '%s\n' "$PROBE_OUT" | sed 's/^/  probe: /'
  expect_failures "75"
done
[ "$(cat "$dir/READ.LST")$(cat "$dir/WRITE.LST")" = keepkeep ] || fault_fail "a refused file changed"
[ ! -e "$dir/closed/NEW.LST" ] || fault_fail "a file was created"
echo "ok"
