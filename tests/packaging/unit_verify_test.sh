#!/usr/bin/env bash
# The systemd unit as systemd-analyze verifies it, its manual page found in the install
# tree; it starts the program where the package puts it, with --service, as the user
# the instance names. Skipped where systemd-analyze cannot verify even a plain unit.
# Usage: unit_verify_test.sh PATH_TO_QUARNE BUILD_DIR SOURCE_DIR VERSION
. "$(dirname "$0")/common.sh"

unit=$source_dir/packaging/systemd/quarne@.service
grep -qE '^ExecStart=/usr/bin/quarne( .*)? --service( |$)' "$unit" ||
  fail "the unit does not start /usr/bin/quarne --service: $(grep '^ExecStart=' "$unit")"
grep -qx 'User=%i' "$unit" || fail "the unit does not run as the instance's user"

why=$(systemd_analyze_works) || skip "$why"
prefix=$work/prefix
install_tree "$prefix"
out=$(MANPATH=$prefix/share/man systemd-analyze verify "$prefix/lib/systemd/system/quarne@.service" 2>&1) ||
  true
# Outside the package's install the program is not at /usr/bin yet: the one complaint
# that is then right, and only then.
if [ ! -x /usr/bin/quarne ]; then
  out=$(grep -vx 'quarne@i.service: Command /usr/bin/quarne is not executable: No such file or directory' <<<"$out" || true)
fi
[ -z "$out" ] || fail "systemd-analyze verify: $out"
echo "unit_verify_test: passed"
