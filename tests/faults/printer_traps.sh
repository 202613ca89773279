# The printer redirected to a FIFO or a device through a trap that another
# user laid: the path walk's rules hold for them as for a printout file,
# whatever the node is. Each trap is refused as no printer (68) before the
# node is opened, and its reader gets nothing:
#   - nobody's link in a sticky directory to root's FIFO (mode 600, read);
#   - nobody's FIFO in a sticky directory;
#   - nobody's link in nobody's own directory to root's FIFO;
#   - nobody's link to root's other terminal (a pseudo-terminal);
#   - /proc/PID/fd/0 of another process's pipe.
# Root's own FIFO through root's link, and root's own terminal named
# directly, still print.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fault_setup "$@"
command -v setpriv >/dev/null || fault_skip "setpriv is not installed"
command -v python3 >/dev/null || fault_skip "python3 is not installed"
nobody=65534
as_nobody() { setpriv --reuid=$nobody --regid=$nobody --clear-groups "$@"; }
as_nobody true 2>/dev/null || fault_skip "cannot run as nobody"
chmod 755 "$FAULT_ROOT"

shared="$FAULT_ROOT/tmp"
home="$FAULT_ROOT/home"
root="$FAULT_ROOT/root"
mkdir -p "$shared" "$home" "$root"
chmod 1777 "$shared"
chown $nobody:$nobody "$home"
chmod 700 "$root"

# fifo PATH OWNER MODE: a FIFO with a reader that copies what arrives to
# PATH.out until the writer closes it.
fifo() {
  if [ "$2" = 0 ]; then mkfifo -m "$3" "$1"; else as_nobody mkfifo -m "$3" "$1"; fi
  cat "$1" >"$1.out" &
  fault_track $!
}

# refused WHAT REDIRECTION OUT: the printout fails with 68 and OUT stays
# empty. A byte that got through would be in OUT a moment after the probe
# ended, so OUT is looked at after a pause. Every trap is tried before the
# test fails, so that it names all that got through.
problems=""
refused() {
  local got
  probe_in "$FAULT_ROOT" printer "$2" --words 9
  got=$(printf '%s\n' "$PROBE_OUT" | awk '$1 == "failure" { printf "%s%s", sep, $2; sep = " " }')
  sleep 0.2
  if [ "$got" != 68 ] || [ -s "$3" ]; then
    problems="$problems
  $1: failures '$got', $(stat -c %s "$3") bytes reached the reader"
  fi
}

fifo "$root/lp1" 0 600
as_nobody ln -s "$root/lp1" "$shared/LINK.PRN"
refused "nobody's link in a sticky directory to root's FIFO" "$shared/LINK.PRN" "$root/lp1.out"

fifo "$shared/SPOOL.PRN" $nobody 666
refused "nobody's FIFO in a sticky directory" "$shared/SPOOL.PRN" "$shared/SPOOL.PRN.out"

fifo "$root/lp2" 0 600
as_nobody ln -s "$root/lp2" "$home/LP.PRN"
refused "nobody's link in nobody's own directory to root's FIFO" "$home/LP.PRN" "$root/lp2.out"

# Root's other terminal: a pseudo-terminal whose other side copies out
# everything that arrives (it keeps the terminal open itself, so that the
# copy goes on when a writer closes it).
python3 - "$FAULT_ROOT/pty.name" "$FAULT_ROOT/pty.out" <<'PY' &
import os, sys
master, slave = os.openpty()
with open(sys.argv[1] + ".new", "w") as name:
    name.write(os.ttyname(slave))
os.rename(sys.argv[1] + ".new", sys.argv[1])
with open(sys.argv[2], "ab", buffering=0) as out:
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:
            break
        out.write(chunk)
PY
fault_track $!
for _ in $(seq 100); do [ -e "$FAULT_ROOT/pty.name" ] && break; sleep 0.05; done
pty=$(cat "$FAULT_ROOT/pty.name" 2>/dev/null) || fault_skip "no pseudo-terminal"
[ "$(stat -c %u "$pty")" = 0 ] || fault_fail "$pty is not root's"
as_nobody ln -s "$pty" "$home/TTY.PRN"
refused "nobody's link to root's other terminal" "$home/TTY.PRN" "$FAULT_ROOT/pty.out"

# Another process's pipe, named through /proc: nobody's `sleep | cat`.
as_nobody bash -c "{ echo \$BASHPID >'$home/sleep.pid'; exec sleep 600; } |
  { echo \$BASHPID >'$home/cat.pid'; exec cat >'$home/pipe.out'; }" &
for _ in $(seq 100); do [ -s "$home/cat.pid" ] && [ -s "$home/sleep.pid" ] && break; sleep 0.05; done
fault_track "$(cat "$home/sleep.pid")"
fault_track "$(cat "$home/cat.pid")"
pipe="/proc/$(cat "$home/cat.pid")/fd/0"
[ -p "$pipe" ] || fault_fail "$pipe is no pipe"
refused "another process's pipe through /proc" "$pipe" "$home/pipe.out"

[ -z "$problems" ] || fault_fail "traps that printed:$problems"

# What stays a printer: root's own link to root's FIFO, in the sticky
# directory too, and root's terminal named as it is.
# wait_for_bytes FILE REF: FILE comes to hold REF's bytes.
wait_for_bytes() {
  for _ in $(seq 100); do
    [ "$(stat -c %s "$1")" = "$(stat -c %s "$2")" ] && break
    sleep 0.05
  done
  same_bytes "$1" "$2"
}
fifo "$root/lp3" 0 600
ln -s "$root/lp3" "$shared/ROOT.PRN"
probe_in "$FAULT_ROOT" printer "$shared/ROOT.PRN" --words 9
expect_done
wait_for_bytes "$root/lp3.out" "$(reference_printout 9)"
: >"$FAULT_ROOT/pty.out"
probe_in "$FAULT_ROOT" printer "$pty" --words 9
expect_done
wait_for_bytes "$FAULT_ROOT/pty.out" "$(reference_printout 9)"
echo "ok"
