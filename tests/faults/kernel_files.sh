# The printer redirected into the kernel's own files and devices: a kernel
# setting (the host name, in a UTS namespace of the test's own), the
# process's own name, the kernel log, the terminal multiplexer. Each is
# refused as no printer (68) before it is opened, and nothing of the
# printout reaches it. The sinks and the terminals stay printers. A kernel
# file bind-mounted over a list file's name is refused too: 75 for the list
# file, 68 for the printer.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fault_setup "$@"
if [ -z "${LEXIPHON_FAULT_UTS:-}" ]; then
  unshare -u true 2>/dev/null || fault_skip "no private UTS namespace on this machine"
  export LEXIPHON_FAULT_UTS=1
  exec unshare -u bash "$0" "$@"
fi

hostname lexiphon-test || fault_skip "cannot set the host name"
dir="$FAULT_ROOT/spool"
mkdir -p "$dir"
probe_in "$dir" printer /proc/sys/kernel/hostname --words 9
expect_failures "68"
[ "$(hostname)" = lexiphon-test ] || fault_fail "the printout set the host name to '$(hostname)'"

# Opened by the probe, /proc/self is the probe itself.
probe_in "$dir" printer /proc/self/comm --words 9
expect_failures "68"

for device in /dev/kmsg /dev/ptmx /dev/mem /dev/zero /dev/urandom; do
  [ -c "$device" ] || continue
  probe_in "$dir" printer "$device" --words 9
  expect_failures "68"
done

# A link to a kernel file is followed to what it is.
ln -s /proc/sys/kernel/hostname "$dir/HOST.PRN"
probe_in "$dir" printer "$dir/HOST.PRN" --words 9
expect_failures "68"
[ "$(hostname)" = lexiphon-test ] || fault_fail "the printout set the host name through a link"

probe_in "$dir" printer /dev/null --words 9
expect_done

: >"$dir/MOUNTED.LST"
mount --bind /proc/sys/kernel/hostname "$dir/MOUNTED.LST" || fault_skip "cannot bind-mount a file"
probe_in "$dir" list mounted.lst --words 9
expect_failures "75"
probe_in "$dir" printer "$dir/MOUNTED.LST" --words 9
expect_failures "68"
umount "$dir/MOUNTED.LST"
[ "$(hostname)" = lexiphon-test ] || fault_fail "the host name was set through a bind mount"
echo "ok"
