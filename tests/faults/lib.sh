# Shared set-up of the tests with real faults. Each test is a script run as
#
#   bash tests/faults/NAME.sh path/to/lexiphon
#
# that sources this file and calls fault_setup "$@" first: the script then
# runs again as root in a private mount namespace of its own, with a tmpfs of
# its own at $FAULT_ROOT, so that nothing it mounts is seen outside and all of
# it vanishes when the script ends. A machine that cannot do this makes the
# script exit 77 (skipped) saying why.
#
# Set by fault_setup:
#   LEXIPHON    the program under test
#   PROBE       tests/lexiphon_channel_probe of the same build: the list file
#               and the printer over the real system, without a terminal
#   FAULT_ROOT  a scratch tmpfs (16 MiB)
#
# Run directly (CTest does, as fault_lib), this file only checks that the
# machine allows such tests.

fault_skip() {
  echo "SKIP: $*"
  exit 77
}

fault_fail() {
  echo "FAIL: $*"
  exit 1
}

fault_setup() {
  if [ $# -lt 1 ]; then
    echo "usage: bash $0 path/to/lexiphon"
    exit 2
  fi
  LEXIPHON=$(realpath "$1")
  PROBE=$(dirname "$LEXIPHON")/tests/lexiphon_channel_probe
  [ -x "$PROBE" ] || fault_skip "no channel probe at $PROBE"
  if [ -z "${LEXIPHON_FAULT_NAMESPACE:-}" ]; then
    [ "$(id -u)" = 0 ] || fault_skip "mounting needs root"
    command -v unshare >/dev/null || fault_skip "unshare is not installed"
    unshare -m --propagation private true 2>/dev/null || fault_skip "no private mount namespace on this machine"
    export LEXIPHON_FAULT_NAMESPACE=1
    exec unshare -m --propagation private bash "${BASH_SOURCE[1]:-$0}" "$@"
  fi
  FAULT_ROOT=$(mktemp -d /tmp/lexiphon-fault.XXXXXX)
  trap fault_cleanup EXIT
  mount -t tmpfs -o size=16m tmpfs "$FAULT_ROOT" || fault_skip "cannot mount a tmpfs"
}

fault_cleanup() {
  local pid
  for pid in ${FAULT_PIDS:-}; do kill "$pid" 2>/dev/null; done
  cd /
  umount -R "$FAULT_ROOT" 2>/dev/null
  rmdir "$FAULT_ROOT" 2>/dev/null
}

# Kills a background helper (a lock holder, a reader) at the end.
fault_track() { FAULT_PIDS="${FAULT_PIDS:-} $1"; }

# fault_mount DIR OPTIONS: a tmpfs of its own, for instance size=64k or
# size=1m,nr_inodes=3.
fault_mount() {
  mkdir -p "$1"
  mount -t tmpfs -o "$2" tmpfs "$1" || fault_skip "cannot mount a tmpfs with $2"
}

# The free blocks of the file system that holds DIR, and their size.
fault_free_blocks() { stat -f -c %a "$1"; }
fault_block_size() { stat -f -c %S "$1"; }

# probe_in DIR ARGS...: runs the channel probe in DIR (the list file's
# current directory) and keeps its report in PROBE_OUT, its status in
# PROBE_STATUS (124 when it ran for longer than PROBE_TIMEOUT seconds, 120
# unless set: a probe that hangs fails the test instead of holding it).
probe_in() {
  local dir=$1
  shift
  PROBE_OUT=$(cd "$dir" && timeout "${PROBE_TIMEOUT:-120}" "$PROBE" "$@")
  PROBE_STATUS=$?
  printf '%s\n' "$PROBE_OUT" | sed 's/^/  probe: /'
}

# expect_failures "61 52": the numbers of the failures, in order.
expect_failures() {
  local got
  got=$(printf '%s\n' "$PROBE_OUT" | awk '$1 == "failure" { printf "%s%s", sep, $2; sep = " " }')
  [ "$got" = "$1" ] || fault_fail "failures were '$got', expected '$1'"
}

# expect_failure_at "61 close": one of the failures was this number at this
# operation.
expect_failure_at() {
  printf '%s\n' "$PROBE_OUT" | grep -qx "failure $1" || fault_fail "no 'failure $1' in the report"
}

expect_done() { [ "$PROBE_STATUS" = 0 ] || fault_fail "the listing did not complete"; }
expect_gave_up() { [ "$PROBE_STATUS" = 1 ] || fault_fail "the listing completed, or the probe failed ($PROBE_STATUS)"; }

# reference_listing WORDS: the path of the bytes of a listing written
# without any fault.
reference_listing() {
  local dir="$FAULT_ROOT/reference-$1"
  if [ ! -e "$dir/REF.LST" ]; then
    mkdir -p "$dir"
    (cd "$dir" && "$PROBE" list ref.lst --words "$1" >/dev/null) || fault_fail "no reference listing"
  fi
  echo "$dir/REF.LST"
}

# reference_printout WORDS: the path of the bytes of a printout: the
# listing's, with its last line ended by a form feed and one line end
# instead of the three line ends.
reference_printout() {
  local listing out="$FAULT_ROOT/reference-printout-$1"
  listing=$(reference_listing "$1")
  if [ ! -e "$out" ]; then
    { head -c $(($(stat -c %s "$listing") - 6)) "$listing"; printf '\f\r\n'; } >"$out"
  fi
  echo "$out"
}

# same_bytes A B: the two files are byte for byte the same.
same_bytes() { cmp "$1" "$2" || fault_fail "$1 differs from $2"; }

# matches_from FILE OFFSET REF: the bytes of FILE from OFFSET on are the first
# bytes of REF (what a full disk let through, and nothing else).
matches_from() {
  local file=$1 offset=$2 ref=$3 size
  size=$(stat -c %s "$file")
  cmp <(tail -c +$((offset + 1)) "$file") <(head -c $((size - offset)) "$ref") ||
    fault_fail "$file from byte $offset is not the start of $ref"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  fault_setup "$@"
  fault_mount "$FAULT_ROOT/check" size=64k
  echo "ok: private mount namespace with its own tmpfs at $FAULT_ROOT"
fi

# Another user, uid and gid 4242, for the traps that someone else lays:
# as_other runs a command as that user. Skips where setpriv is missing.
other=4242
as_other() { setpriv --reuid=$other --regid=$other --clear-groups "$@"; }
need_other_user() {
  command -v setpriv >/dev/null || fault_skip "setpriv is not installed"
}
