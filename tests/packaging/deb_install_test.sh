#!/usr/bin/env bash
# The Debian package installed with dpkg, as root: its program runs from /usr/bin and
# names the package's README on its exit screen, its unit verifies where it now is,
# and dpkg -r then leaves no file behind that was not there before. The package is removed however the test ends.
# Usage: deb_install_test.sh PATH_TO_QUARNE BUILD_DIR SOURCE_DIR VERSION
. "$(dirname "$0")/common.sh"
need_tools cpack dpkg dpkg-query

[ "$(id -u)" -eq 0 ] || skip "installing with dpkg needs root"
if dpkg-query -W -f='${Status}' quarne 2>/dev/null | grep -q 'installed'; then
  skip "a quarne package is installed on this machine already; it is left as it is"
fi

. "$(dirname "$0")/package.sh"
deb=$(build_package)

# The names of the files where a package puts them: the caches that dpkg's triggers
# rewrite keep their names; dpkg's journal of updates comes and goes.
system_files() {
  find /usr /etc /var/lib /opt -xdev -path /var/lib/dpkg/updates -prune -o -print 2>/dev/null |
    LC_ALL=C sort
}
system_files >"$work/before"

installed=""
cleanup() {
  [ -z "$installed" ] || dpkg --purge quarne >"$work/purge.log" 2>&1 || cat "$work/purge.log" >&2
  rm -rf "$work"
}
trap cleanup EXIT

installed=yes
dpkg -i "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "dpkg -i failed"; }

out=$(/usr/bin/quarne --version) || fail "/usr/bin/quarne --version exits $?"
[ "$out" = "$("$quarne" --version)" ] || fail "/usr/bin/quarne --version says \"$out\", not the build's"
mkdir "$work/station"
: >"$work/station/QNC.CFG"
: >"$work/station/sauve"
echo "0.1 close" >"$work/station/script.txt"
farewell=$(cd "$work/station" && /usr/bin/quarne --headless --script script.txt) || fail "/usr/bin/quarne's run exits $?"
grep -qxF "    Help: /usr/share/doc/quarne/README.md" <<<"$farewell" ||
  fail "the package's exit screen does not name /usr/share/doc/quarne/README.md: $farewell"
dpkg -L quarne | grep -qx /usr/share/man/man1/quarne.1.gz || fail "dpkg does not list the manual page"
man -w quarne >/dev/null 2>&1 || fail "man does not find quarne's page"
if why=$(systemd_analyze_works); then
  out=$(systemd-analyze verify /usr/lib/systemd/system/quarne@.service 2>&1) && [ -z "$out" ] ||
    fail "systemd-analyze verify of the installed unit: $out"
else
  echo "$test_name: the installed unit is not verified: $why"
fi

dpkg -r quarne >"$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "dpkg -r failed"; }
installed=""
dpkg-query -W -f='${Status}' quarne 2>/dev/null | grep -q 'config-files' &&
  fail "dpkg -r left configuration files to purge"
system_files >"$work/after"
diff "$work/before" "$work/after" >"$work/left.diff" ||
  { cat "$work/left.diff" >&2; fail "installing and removing the package changed the system's files (< before, > after)"; }

echo "deb_install_test: passed"
