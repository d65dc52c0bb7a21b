#!/usr/bin/env bash
# Builds the whole project with clang, libFuzzer's instrumentation and the address
# and undefined-behaviour sanitizers in build-san/ (the tests too: the reliability
# suite runs them there), then runs each fuzz target for SECONDS (default 20) from
# its seed corpus in fuzz/corpus/. A crash, a sanitizer report or a broken property
# stops the script with a failure, the input that caused it kept in build-san/findings/.
#   scripts/fuzz.sh [SECONDS]      scripts/fuzz.sh --build-only
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-san

# Light optimisation and line tables only: quick to build, and reports still name lines.
# The test programs' own sources without optimisation: under the sanitizers -O1 over
# the tests' macros doubles their build, and the station's code they check keeps -O1.
cmake -S . -B "$build" -DQUARNE_FUZZ=ON -DQUARNE_WERROR=ON -DQUARNE_BENCHMARKS=OFF \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
  -DQUARNE_TESTS_OPTIMISATION=-O0 > /dev/null
cmake --build "$build" -j "$(nproc)"
[ "${1:-}" = "--build-only" ] && exit 0
seconds="${1:-20}"

targets=()
for source in fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  targets+=("${name%_fuzz}")
done
mkdir -p "$build/findings"
for target in "${targets[@]}"; do
  # New inputs go to a corpus in the build tree; the seeds in fuzz/corpus stay as they are.
  mkdir -p "$build/corpus/$target"
  echo "== ${target}_fuzz for ${seconds} s"
  "$build/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/findings/${target}-" "$build/corpus/$target" "fuzz/corpus/$target"
done
echo "== no findings"
