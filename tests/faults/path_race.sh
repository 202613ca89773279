# Another user swaps a directory of the list file's path for a link to a
# directory of root's, over and over, while root lists into it: in a sticky
# directory that everyone may write to, and in that user's own directory.
# Each listing goes into the real directory or is refused; root's file is
# never written to, whatever the timing.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fault_setup "$@"
need_other_user

mkdir -p "$FAULT_ROOT/root" "$FAULT_ROOT/tmp" "$FAULT_ROOT/home"
chmod 1777 "$FAULT_ROOT/tmp"
chown $other:$other "$FAULT_ROOT/home"
printf 'precious\n' >"$FAULT_ROOT/root/TARGET.LST"
chmod 666 "$FAULT_ROOT/root/TARGET.LST"

for parent in "$FAULT_ROOT/tmp" "$FAULT_ROOT/home"; do
  as_other mkdir "$parent/d" "$parent/real" || fault_skip "cannot act as another user"
  # The swapping loop: the name d is by turns a directory and a link (run
  # directly, so that its process is the one that is ended).
  setpriv --reuid=$other --regid=$other --clear-groups sh -c "
    while :; do
      mv '$parent/d' '$parent/real' 2>/dev/null
      ln -s '$FAULT_ROOT/root' '$parent/d' 2>/dev/null
      rm -f '$parent/d'
      mv '$parent/real' '$parent/d' 2>/dev/null || mkdir -p '$parent/d'
    done" &
  swapper=$!
  fault_track $swapper
  into_real=0
  for _ in $(seq ${RACE_ROUNDS:-150}); do
    out=$(cd "$parent" && timeout 20 "$PROBE" list 'd\target.lst' --words 1)
    case "$out" in
      *done*) into_real=$((into_real + 1)) ;;
      *"failure 70 open"* | *"failure 76 open"* | *"failure 53 open"*) ;;
      *) fault_fail "an unexpected end of a listing: $out" ;;
    esac
    cmp -s "$FAULT_ROOT/root/TARGET.LST" <(printf 'precious\n') ||
      fault_fail "root's file was written to through $parent/d"
  done
  kill $swapper
  wait $swapper 2>/dev/null
  echo "  $parent: $into_real of ${RACE_ROUNDS:-150} listings went into the real directory"
done
echo "ok"
