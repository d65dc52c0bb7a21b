#!/usr/bin/env bash
# The systemd unit as systemd-analyze verifies it, its manual page found in the install
# tree; it starts the program where the install puts it (/usr/local/bin under
# /usr/local), with --service, as the user the instance names. The verification is
# skipped where systemd-analyze cannot verify even a plain unit.
# Usage: unit_verify_test.sh PATH_TO_QUARNE BUILD_DIR SOURCE_DIR VERSION
. "$(dirname "$0")/common.sh"

unit=$source_dir/packaging/systemd/quarne@.service.in
grep -qE '^ExecStart=@CMAKE_INSTALL_FULL_BINDIR@/quarne( .*)? --service( |$)' "$unit" ||
  fail "the unit does not start the installed quarne --service: $(grep '^ExecStart=' "$unit")"
grep -qx 'User=%i' "$unit" || fail "the unit does not run as the instance's user"

# Installed under /usr/local, as the README's way without a package does, the unit
# starts the program of that install; a DESTDIR keeps it out of the real /usr/local.
DESTDIR=$work/staged cmake --install "$build" --prefix /usr/local >"$work/staged.log" 2>&1 ||
  { cat "$work/staged.log" >&2; fail "cmake --install under /usr/local with a DESTDIR failed"; }
exec_start=$(sed -n 's/^ExecStart=//p' "$work/staged/usr/local/lib/systemd/system/quarne@.service")
[ "$exec_start" = "/usr/local/bin/quarne --service" ] ||
  fail "installed under /usr/local, the unit starts \"$exec_start\""
[ -x "$work/staged/usr/local/bin/quarne" ] || fail "the /usr/local install has no bin/quarne"

why=$(systemd_analyze_works) || skip "$why"
prefix=$work/prefix
install_tree "$prefix"
out=$(MANPATH=$prefix/share/man systemd-analyze verify "$prefix/lib/systemd/system/quarne@.service" 2>&1) ||
  true
[ -z "$out" ] || fail "systemd-analyze verify: $out"
echo "unit_verify_test: passed"
