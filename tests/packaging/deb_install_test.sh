#!/usr/bin/env bash
# The Debian packages installed with dpkg, as root: quarne's program runs from /usr/bin
# and names the package's README on its exit screen, its unit verifies where it now
# is; alone it refuses an IQ replay and --list-sdr with the line that names
# quarne-sdr, and with quarne-sdr installed it replays one. dpkg -r then leaves no
# file behind that was not there before. The packages are removed however the test ends.
# Usage: deb_install_test.sh PATH_TO_QUARNE BUILD_DIR SOURCE_DIR VERSION
. "$(dirname "$0")/common.sh"
need_tools cpack dpkg dpkg-query

[ "$(id -u)" -eq 0 ] || skip "installing with dpkg needs root"
for package in quarne quarne-sdr; do
  if dpkg-query -W -f='${Status}' $package 2>/dev/null | grep -q 'installed'; then
    skip "a $package package is installed on this machine already; it is left as it is"
  fi
done

. "$(dirname "$0")/package.sh"
build_packages

# The names of the files where a package puts them: the caches that dpkg's triggers
# rewrite keep their names; dpkg's journal of updates comes and goes.
system_files() {
  find /usr /etc /var/lib /opt -xdev -path /var/lib/dpkg/updates -prune -o -print 2>/dev/null |
    LC_ALL=C sort
}
system_files >"$work/before"

installed=""
cleanup() {
  [ -z "$installed" ] || dpkg --purge quarne-sdr quarne >"$work/purge.log" 2>&1 || cat "$work/purge.log" >&2
  rm -rf "$work"
}
trap cleanup EXIT

installed=yes
dpkg -i "$station_deb" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "dpkg -i failed"; }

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

# Without the plug-in: a radio's source is refused with the line that names it.
head -c 500000 /dev/zero | tr '\0' '\200' >"$work/station/quiet.cu8"
iq_run() {
  (cd "$work/station" && /usr/bin/quarne --headless --script script.txt --com 1=iq:quiet.cu8,rate=250000,freq=143049000) \
    >"$work/iq.out" 2>"$work/iq.err"
}
hint="the SDR plug-in is not installed: sudo apt install quarne-sdr"
status=0
iq_run || status=$?
[ "$status" -eq 64 ] || fail "without quarne-sdr, an iq: source exits $status, not 64: $(cat "$work/iq.err")"
grep -qF "$hint" "$work/iq.err" || fail "without quarne-sdr, an iq: source does not say \"$hint\": $(cat "$work/iq.err")"
status=0
/usr/bin/quarne --list-sdr >"$work/list.out" 2>"$work/list.err" || status=$?
[ "$status" -ne 0 ] && grep -qF "$hint" "$work/list.err" ||
  fail "without quarne-sdr, --list-sdr exits $status and says: $(cat "$work/list.out" "$work/list.err")"

dpkg -i "$sdr_deb" >"$work/install-sdr.log" 2>&1 || { cat "$work/install-sdr.log" >&2; fail "dpkg -i of quarne-sdr failed"; }
iq_run || fail "with quarne-sdr, the iq: replay exits $?: $(cat "$work/iq.err")"
grep -qi "plug-in" "$work/iq.err" && fail "with quarne-sdr, the iq: replay says: $(cat "$work/iq.err")"
/usr/bin/quarne --list-sdr >"$work/list.out" 2>"$work/list.err" || fail "with quarne-sdr, --list-sdr exits $?: $(cat "$work/list.err")"
grep -q "^SDR devices (SoapySDR " "$work/list.out" || fail "with quarne-sdr, --list-sdr says: $(cat "$work/list.out")"

dpkg -r quarne-sdr quarne >"$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "dpkg -r failed"; }
installed=""
for package in quarne quarne-sdr; do
  dpkg-query -W -f='${Status}' $package 2>/dev/null | grep -q 'config-files' &&
    fail "dpkg -r left configuration files of $package to purge"
done
system_files >"$work/after"
diff "$work/before" "$work/after" >"$work/left.diff" ||
  { cat "$work/left.diff" >&2; fail "installing and removing the packages changed the system's files (< before, > after)"; }

echo "deb_install_test: passed"
