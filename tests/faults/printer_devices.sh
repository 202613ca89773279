# Printer devices that fail: a device node without a driver behind it (a
# machine without a printer port) fails with 68 at every try. A device that
# is always full is no printer either (68): it is not opened. (A printer out
# of paper on a real object: the printout file on a full disk,
# printer_file.sh.)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fault_setup "$@"

dir="$FAULT_ROOT/dev"
mkdir -p "$dir"
grep -qw lp /proc/devices && fault_skip "this machine has a parallel printer driver"
mknod "$dir/lp0" c 6 0 || fault_skip "cannot make a device node"
probe_in "$dir" printer "$dir/lp0" --words 9 --retries 2
expect_failures "68 68 68"
expect_gave_up

[ -c /dev/full ] || fault_skip "no /dev/full"
probe_in "$dir" printer /dev/full --words 9
expect_failures "68"
echo "ok"
