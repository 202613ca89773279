# What a typed name may reach: a listing goes into a disk file, a FIFO or the
# null device, and is refused (75) before a byte by every other character
# device and by the kernel's own files. The host name is tried in a UTS
# namespace of its own, so that the machine's own name is never at stake.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fault_setup "$@"
# A device that takes bytes without end would hold a probe that writes into
# it; it fails the test instead.
PROBE_TIMEOUT=30

dir="$FAULT_ROOT/dev"
mkdir -p "$dir"
mknod "$dir/null" c 1 3 && mknod "$dir/zero" c 1 5 && mknod "$dir/random" c 1 8 &&
  mknod "$dir/ptmx" c 5 2 && mknod "$dir/tty" c 5 0 || fault_skip "mknod failed"

for device in zero random ptmx tty; do
  probe_in "$dir" list "$device" --words 9
  expect_failures "75"
  expect_failure_at "75 open"
  expect_gave_up
done
probe_in "$dir" list null --words 9
expect_done

# A kernel setting: the host name, as root.
command -v unshare >/dev/null && unshare -u true 2>/dev/null || fault_skip "no UTS namespace on this machine"
report=$(unshare -u bash -c 'echo lexiphon-uts-test >/proc/sys/kernel/hostname && cd / &&
  timeout 30 "$1" list "C:\PROC\SYS\KERNEL\HOSTNAME" --words 9; echo "host name: $(uname -n)"' \
  _ "$PROBE")
printf '%s\n' "$report" | sed 's/^/  probe: /'
printf '%s\n' "$report" | grep -qx "failure 75 open" || fault_fail "the host name was not refused at the opening"
printf '%s\n' "$report" | grep -qx "host name: lexiphon-uts-test" || fault_fail "the host name changed"
printf '%s\n' "$report" | grep -q "^failure 75 write" && fault_fail "something was written"
echo "ok"
