#!/usr/bin/env bash
# The systemd unit packaging/systemd/quarne@.service.in as systemd-analyze verify reads
# it, with ExecStart pointed at the built program: every directive known and well
# formed, the command there, and the options the program is started with accepted
# by it. Where systemd-analyze is missing it says so and passes.
# Usage: service_unit_test.sh PATH_TO_QUARNE
set -euo pipefail

quarne=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
unit="$here/../../packaging/systemd/quarne@.service.in"
exec_start='ExecStart=@CMAKE_INSTALL_FULL_BINDIR@/quarne'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "service_unit_test: FAILED: $*" >&2
  exit 1
}

[ -f "$unit" ] || fail "no unit at $unit"
grep -qxF "$exec_start --service" "$unit" || fail "ExecStart is not the installed quarne --service"
for directive in Type=notify NotifyAccess=main 'User=%i' 'WorkingDirectory=/home/%i/quarne' Restart=on-failure; do
  grep -qx "$directive" "$unit" || fail "$directive is missing"
done
grep -qx 'WatchdogSec=[0-9]\+' "$unit" || fail "no WatchdogSec"

# The options of ExecStart parse: a folder that needs an answer stops with 78, not 64.
mkdir "$work/station"
printf '*\r\n' > "$work/station/QNC.CFG"
: > "$work/station/sauve"
options=$(sed -n "s|^$exec_start ||p" "$unit")
status=0
(cd "$work/station" && "$quarne" $options > /dev/null 2>&1) || status=$?
[ "$status" -eq 78 ] || fail "quarne $options in a first-use folder exits $status, not 78"

if ! command -v systemd-analyze > /dev/null; then
  echo "service_unit_test: no systemd-analyze here; the unit's directives are not verified"
  exit 0
fi
sed "s|^$exec_start|ExecStart=$quarne|" "$unit" > "$work/quarne@.service"
systemd-analyze verify --man=no "$work/quarne@.service" > "$work/verify.log" 2>&1 || {
  cat "$work/verify.log" >&2
  fail "systemd-analyze verify refuses the unit"
}
[ ! -s "$work/verify.log" ] || { cat "$work/verify.log" >&2; fail "systemd-analyze verify has remarks"; }
echo "service_unit_test: the unit verifies"

# The sandbox: systemd's own rating of what the service could reach, 2.5 at most (0
# shuts everything, 10 nothing). The station needs its folder, its devices, the network
# and the journal, and nothing else.
most_exposed=25
if systemd-analyze security --offline=yes --threshold="$most_exposed" "$work/quarne@.service" \
     > "$work/security.log" 2>&1; then
  echo "service_unit_test: $(grep -o 'Overall exposure level.*' "$work/security.log")"
else
  grep -v '✓' "$work/security.log" >&2
  fail "the unit's exposure is above ${most_exposed:0:1}.${most_exposed:1}: $(grep -o 'Overall exposure level.*' "$work/security.log")"
fi
