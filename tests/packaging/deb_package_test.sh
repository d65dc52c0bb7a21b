#!/usr/bin/env bash
# The Debian package as `cpack -G DEB` makes it from the build tree: lintian finds no
# error or warning in it and no informational tag but those listed below; it holds
# exactly the install's files under /usr, the binary stripped, the unit starting
# /usr/bin/quarne, the licence in its copyright file; its control file has the
# project's version, section and priority, dependencies that dpkg-shlibdeps computed,
# and no maintainer scripts.
# Usage: deb_package_test.sh PATH_TO_QUARNE BUILD_DIR SOURCE_DIR VERSION
. "$(dirname "$0")/common.sh"
need_tools cpack dpkg-deb dpkg-shlibdeps lintian file

. "$(dirname "$0")/package.sh"
deb=$(build_package)

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | LC_ALL=C sort >"$work/contents"
diff -u <(expected_files) "$work/contents" >"$work/contents.diff" ||
  { cat "$work/contents.diff" >&2; fail "the package's files differ from the expected list (- expected, + packaged)"; }
dpkg-deb -c "$deb" | awk '{ print $2 }' | sort -u | grep -vx 'root/root' &&
  fail "the package holds files not owned by root"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quarne ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Section)" = science ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
for library in libc6 libstdc++6 libsdl2-2.0-0 libpng16-16 libcurl4 libsoapysdr0.8 libliquid1 libvolk2.5 libmicrohttpd12 libmosquitto1; do
  [[ ", $(field Depends)" == *", $library (>= "* ]] ||
    fail "Depends has no versioned $library, as dpkg-shlibdeps gives it: $(field Depends)"
done
[[ "$(field Suggests)" == *soapysdr-module-all* ]] || fail "Suggests no SoapySDR module: $(field Suggests)"
[ "$(field Description | wc -l)" -ge 4 ] || fail "the description has no long part: $(field Description)"

dpkg-deb -e "$deb" "$work/control"
extra=$(ls "$work/control" | grep -vxE 'control|md5sums' || true)
[ -z "$extra" ] || fail "the package has maintainer scripts or other control files: $extra"

dpkg-deb -x "$deb" "$work/root"
file -b "$work/root/usr/bin/quarne" | grep -q ', stripped' || fail "usr/bin/quarne is not stripped: $(file -b "$work/root/usr/bin/quarne")"
exec_start=$(sed -n 's/^ExecStart=//p' "$work/root/usr/lib/systemd/system/quarne@.service")
[ "$exec_start" = "/usr/bin/quarne --service" ] || fail "the package's unit starts \"$exec_start\", not /usr/bin/quarne --service"
copyright=$work/root/usr/share/doc/quarne/copyright
grep -qx 'License: GPL-3+' "$copyright" || fail "the copyright file does not give the licence GPL-3+"
grep -qF '/usr/share/common-licenses/GPL-3' "$copyright" || fail "the copyright file does not point at the licence's text"

# Exit status 2: a tag at warning or error level; 1: lintian itself failed. The
# informational and pedantic tags it may still give, each for its reason; any other is
# a failure, so that a new one is looked at.
allowed_tags=(
  # CPack strips with plain `strip`, which keeps the compilers' version notes.
  binary-has-unneeded-section
  # The build's flags are the builder's own: dpkg-buildflags adds _FORTIFY_SOURCE
  # where Debian builds it.
  hardening-no-fortify-functions
  # A word cut out of two merged strings in the binary ("abov" of "(above").
  spelling-error-in-binary
)
status=0
lintian --display-info --pedantic --fail-on warning "$deb" >"$work/lintian.txt" 2>&1 || status=$?
grep -v '^running with root privileges' "$work/lintian.txt" | sed 's/^/lintian: /' || true
[ "$status" -eq 0 ] || fail "lintian exits $status"
unexpected=$(sed -n 's/^[IPXO]: [^ ]*: \([^ ]*\).*/\1/p' "$work/lintian.txt" | sort -u |
             grep -vxF -f <(printf '%s\n' "${allowed_tags[@]}") || true)
[ -z "$unexpected" ] || fail "lintian gives tags with no reason to stay in this test: $unexpected"

echo "deb_package_test: passed"
