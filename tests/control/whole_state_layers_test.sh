#!/usr/bin/env bash
# The layer check refuses the whole StationState to a layer below control/, naming the
# file and saying to take the records, and lets control/ and the records through.
# Usage: whole_state_layers_test.sh [PATH_TO_QUARNE] (unused: the check needs no program)
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "whole_state_layers_test: FAILED: $*" >&2; exit 1; }

# A tree with the real table's modules: each lower layer reaches for the whole state,
# control/ includes it, and screen/ takes a record.
for module in station machine boxes host acquisition screen files uplink status_page mqtt control; do
  mkdir -p "$work/src/$module"
done
echo '#include "control/station_state.h"' > "$work/src/control/uses_state.cpp"
echo '#include "station/chart_state.h"' > "$work/src/screen/takes_record.cpp"
for module in acquisition screen files; do
  echo '#include "control/station_state.h"' > "$work/src/$module/reaches.cpp"
done

check() { cmake -DQUARNE_SOURCE_DIR="$work/src" -P "$source_dir/cmake/check_layers.cmake" 2>&1; }
if output=$(check); then fail "a lower layer's include of the whole state passed"; fi
for module in acquisition screen files; do
  grep -q "src/$module/reaches.cpp:1: $module/ includes control/station_state.h" <<<"$output" ||
    fail "$module/'s include is not named: $output"
done
[ "$(grep -c "the whole StationState is control's: take the records of src/station/" <<<"$output")" = 3 ] ||
  fail "the advice is not given once per include: $output"
grep -q "uses_state.cpp\|takes_record.cpp" <<<"$output" && fail "a permitted include was refused: $output"

rm "$work"/src/{acquisition,screen,files}/reaches.cpp
check > /dev/null || fail "control/'s include of the state or screen/'s of a record was refused: $(check)"
echo "whole_state_layers_test: passed"
