# A directory of the name that does not exist fails with 76; once it exists
# (in any case) the retried opening creates the file in it.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fault_setup "$@"

dir="$FAULT_ROOT/disk"
mkdir -p "$dir"
probe_in "$dir" list 'lists\new.lst' --retries 1 --between "mkdir '$dir/Lists'"
expect_failures "76"
expect_done
same_bytes "$dir/Lists/NEW.LST" "$(reference_listing 2187)"

# A file where a directory should be.
: >"$dir/plain"
probe_in "$dir" list 'plain\new.lst'
expect_failures "76"
echo "ok"
