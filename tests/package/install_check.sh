# The Debian package as a user meets it:
#
#   bash tests/package/install_check.sh path/to/lexiphon_VERSION_ARCH.deb
#
# lintian finds no error or warning in it; `dpkg -i` installs it on this
# machine; the program answers --version (and serve --help) from PATH, its
# manual is found by `man -w`, the copyright file and Depends are there;
# `dpkg -r` removes it again and leaves nothing of it behind. Needs root; a machine on which
# lexiphon is installed already is left alone. Exits 0 when it passes, 1 when
# it fails and 77 (skipped) saying why when it cannot run.
set -euo pipefail

skip() {
  echo "SKIP: $*"
  exit 77
}
fail() {
  echo "FAIL: $*"
  exit 1
}

[ $# -eq 1 ] || {
  echo "usage: bash $0 path/to/lexiphon.deb" >&2
  exit 2
}
deb=$(realpath "$1")
[ -f "$deb" ] || fail "no package at $1"
[ "$(id -u)" = 0 ] || skip "installing a package needs root"
command -v dpkg >/dev/null || skip "dpkg is not installed"
command -v man >/dev/null || skip "man is not installed"

version=$(dpkg-deb --field "$deb" Version)

if command -v lintian >/dev/null; then
  # lintian advises against running as root: it reads the package as nobody,
  # from a folder that nobody may read.
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  chmod 755 "$scratch"
  cp "$deb" "$scratch/"
  as_nobody=()
  command -v setpriv >/dev/null &&
    as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$scratch")
  "${as_nobody[@]}" lintian --fail-on error,warning "$scratch/$(basename "$deb")" ||
    fail "lintian finds errors or warnings in the package"
  echo "lintian: no errors or warnings"
else
  echo "lintian is not installed: the package goes unchecked by it"
fi

# Two checks on one machine would install and remove the package under each
# other's feet: one at a time.
lock_dir=/run/lock
[ -d "$lock_dir" ] || lock_dir=/tmp
exec 9>"$lock_dir/lexiphon-package-check"
flock 9

installed() { [ "$(dpkg-query --show --showformat='${Status}' lexiphon 2>/dev/null)" != "" ]; }
if installed || [ -e /usr/bin/lexiphon ]; then
  skip "lexiphon is installed on this machine already; the check does not replace it"
fi

cleanup() {
  if installed; then dpkg --purge lexiphon >/dev/null 2>&1 || true; fi
  rm -rf "${scratch:-}"
}
trap cleanup EXIT

dpkg -i "$deb" >/dev/null || fail "dpkg -i failed"

found=$(command -v lexiphon) || fail "lexiphon is not on PATH after the install"
[ "$found" = /usr/bin/lexiphon ] || fail "lexiphon on PATH is $found, not /usr/bin/lexiphon"
answer=$(cd / && lexiphon --version) || fail "lexiphon --version exited with $?"
[ "$answer" = "lexiphon $version" ] || fail "lexiphon --version says '$answer', not 'lexiphon $version'"
help=$(lexiphon --help) || fail "lexiphon --help exited with $?"
[[ "$help" == "Usage: lexiphon"* ]] || fail "lexiphon --help shows no usage"
# The web server, where the package has one, is found from the program's
# own place and answers through it.
if dpkg-deb --contents "$deb" | grep -q '/usr/libexec/lexiphon/lexiphon-serve$'; then
  served=$(cd / && lexiphon serve --help) || fail "lexiphon serve --help exited with $?"
  [[ "$served" == "Usage: lexiphon serve"* ]] || fail "lexiphon serve --help shows no usage"
fi
manual=$(man -w lexiphon) || fail "man -w lexiphon finds no manual"
[ "$manual" = /usr/share/man/man1/lexiphon.1.gz ] || fail "man -w lexiphon gives $manual"
gzip -t "$manual" || fail "the manual page is not a sound gzip file"
[ -s /usr/share/doc/lexiphon/copyright ] || fail "no copyright file"
grep -qx "License: Expat" /usr/share/doc/lexiphon/copyright ||
  fail "the copyright file names no licence (the MIT licence, Expat in Debian's words)"
depends=$(dpkg-query --show --showformat='${Depends}' lexiphon)
[[ "$depends" == *libc6* && "$depends" == *libstdc++6* ]] ||
  fail "Depends names not the program's shared libraries: '$depends'"
echo "installed: $found answers '$answer', manual $manual, Depends: $depends"

files=$(dpkg-query --listfiles lexiphon)
dpkg -r lexiphon >/dev/null || fail "dpkg -r failed"
installed && fail "dpkg still knows lexiphon after dpkg -r: $(dpkg-query --show lexiphon)"
while IFS= read -r file; do
  # The folders that other packages share stay; the package's own go.
  [ -d "$file" ] && [ "$file" != /usr/share/doc/lexiphon ] && continue
  [ -e "$file" ] && fail "$file is still there after dpkg -r"
done <<<"$files"
man -w lexiphon >/dev/null 2>&1 && fail "man -w still finds a manual after dpkg -r"
hash -r
command -v lexiphon >/dev/null && fail "lexiphon is still on PATH after dpkg -r"
echo "removed: no file of the package is left"
