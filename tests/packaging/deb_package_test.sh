#!/usr/bin/env bash
# The Debian packages as `cpack -G DEB` makes them from the build tree, quarne and
# quarne-sdr: lintian finds no error or warning in them and no informational tag but
# those listed below; each holds exactly its files under /usr, its binary stripped;
# the station's unit starts /usr/bin/quarne, each has the licence in its copyright
# file; their control files have the project's version, section and priority,
# dependencies that dpkg-shlibdeps computed (the radio's libraries quarne-sdr's
# alone, and quarne-sdr on quarne of its version), and no maintainer scripts.
# Usage: deb_package_test.sh PATH_TO_QUARNE BUILD_DIR SOURCE_DIR VERSION
. "$(dirname "$0")/common.sh"
need_tools cpack dpkg-deb dpkg-shlibdeps dpkg-architecture lintian file readelf

. "$(dirname "$0")/package.sh"
build_packages

radio_libraries=(libsoapysdr0.8 libliquid1 libvolk2.5)
for deb in "$station_deb" "$sdr_deb"; do
  name=$(dpkg-deb -f "$deb" Package)
  if [ "$deb" = "$station_deb" ]; then expected=expected_files; else expected=expected_sdr_files; fi
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | LC_ALL=C sort >"$work/contents"
  diff -u <($expected) "$work/contents" >"$work/contents.diff" ||
    { cat "$work/contents.diff" >&2; fail "$name's files differ from the expected list (- expected, + packaged)"; }
  dpkg-deb -c "$deb" | awk '{ print $2 }' | sort -u | grep -vx 'root/root' &&
    fail "$name holds files not owned by root"

  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Version)" = "$version" ] || fail "$name's Version: $(field Version), not $version"
  [ "$(field Section)" = science ] || fail "$name's Section: $(field Section)"
  [ "$(field Priority)" = optional ] || fail "$name's Priority: $(field Priority)"
  [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "$name's Architecture: $(field Architecture)"
  [ "$(field Description | wc -l)" -ge 4 ] || fail "$name's description has no long part: $(field Description)"
  dpkg-deb -e "$deb" "$work/control-$name"
  extra=$(ls "$work/control-$name" | grep -vxE 'control|md5sums' || true)
  [ -z "$extra" ] || fail "$name has maintainer scripts or other control files: $extra"
  dpkg-deb -x "$deb" "$work/root"
done

field() { dpkg-deb -f "$station_deb" "$1"; }
[ "$(field Package)" = quarne ] || fail "Package: $(field Package)"
for library in libc6 libstdc++6 libsdl2-2.0-0 libpng16-16 libcurl4 libmicrohttpd12 libmosquitto1; do
  [[ ", $(field Depends)" == *", $library (>= "* ]] ||
    fail "quarne's Depends has no versioned $library, as dpkg-shlibdeps gives it: $(field Depends)"
done
for library in "${radio_libraries[@]}"; do
  [[ ", $(field Depends)" != *", $library "* ]] || fail "quarne depends on $library, the SDR plug-in's: $(field Depends)"
done
[[ "$(field Suggests)" == *quarne-sdr* ]] || fail "quarne does not suggest quarne-sdr: $(field Suggests)"

field() { dpkg-deb -f "$sdr_deb" "$1"; }
[ "$(field Package)" = quarne-sdr ] || fail "Package: $(field Package)"
[[ ", $(field Depends)," == *", quarne (= $version),"* ]] || fail "quarne-sdr does not depend on quarne (= $version): $(field Depends)"
for library in libc6 libstdc++6 "${radio_libraries[@]}"; do
  [[ ", $(field Depends)" == *", $library (>= "* ]] ||
    fail "quarne-sdr's Depends has no versioned $library, as dpkg-shlibdeps gives it: $(field Depends)"
done
[[ "$(field Suggests)" == *soapysdr-module-all* ]] || fail "quarne-sdr suggests no SoapySDR module: $(field Suggests)"

plugin=$work/root/usr/$(expected_sdr_files | sed -n 1p)
for binary in "$work/root/usr/bin/quarne" "$plugin"; do
  file -b "$binary" | grep -q ', stripped' || fail "$binary is not stripped: $(file -b "$binary")"
done
needed=$(readelf -d "$work/root/usr/bin/quarne" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
grep -E '^lib(SoapySDR|liquid|volk)' <<<"$needed" && fail "usr/bin/quarne links a library of the SDR plug-in's"
[ "$(nm -D --defined-only "$plugin" | awk '{ print $3 }')" = quarne_sdr_plugin ] ||
  fail "the plug-in exports more than its table: $(nm -D --defined-only "$plugin" | head)"
exec_start=$(sed -n 's/^ExecStart=//p' "$work/root/usr/lib/systemd/system/quarne@.service")
[ "$exec_start" = "/usr/bin/quarne --service" ] || fail "the package's unit starts \"$exec_start\", not /usr/bin/quarne --service"
for copyright in "$work"/root/usr/share/doc/{quarne,quarne-sdr}/copyright; do
  grep -qx 'License: GPL-3+' "$copyright" || fail "$copyright does not give the licence GPL-3+"
  grep -qF '/usr/share/common-licenses/GPL-3' "$copyright" || fail "$copyright does not point at the licence's text"
done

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
lintian --display-info --pedantic --fail-on warning "$station_deb" "$sdr_deb" >"$work/lintian.txt" 2>&1 || status=$?
grep -v '^running with root privileges' "$work/lintian.txt" | sed 's/^/lintian: /' || true
[ "$status" -eq 0 ] || fail "lintian exits $status"
unexpected=$(sed -n 's/^[IPXO]: [^ ]*: \([^ ]*\).*/\1/p' "$work/lintian.txt" | sort -u |
             grep -vxF -f <(printf '%s\n' "${allowed_tags[@]}") || true)
[ -z "$unexpected" ] || fail "lintian gives tags with no reason to stay in this test: $unexpected"

echo "deb_package_test: passed"
