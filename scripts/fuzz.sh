#!/usr/bin/env bash
# Builds the whole project with clang, libFuzzer's instrumentation and the address
# and undefined-behaviour sanitizers in build-san/ (the tests too: the reliability
# suite runs them there), then runs each fuzz target for SECONDS (default 20) from
# its seed corpus in fuzz/corpus/, as many targets at once as there are cores. A crash,
# a sanitizer report or a broken property fails the script, the input that caused it
# kept in build-san/findings/.
#   scripts/fuzz.sh [SECONDS]      scripts/fuzz.sh --build-only
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-san

# Light optimisation and line tables only: quick to build, and reports still name lines.
cmake -S . -B "$build" -DQUARNE_FUZZ=ON -DQUARNE_WERROR=ON -DQUARNE_BENCHMARKS=OFF \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" > /dev/null
cmake --build "$build" -j "$(nproc)"
[ "${1:-}" = "--build-only" ] && exit 0
seconds="${1:-20}"

targets=()
for source in fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  targets+=("${name%_fuzz}")
done
# Options of single targets: inputs long enough to reach their readers' limits.
declare -A target_options=([sigmf_meta]="-max_len=262144")
mkdir -p "$build/findings" "$build/fuzz-logs"
# One target per core at a time; each still runs its full SECONDS, and its output is
# shown whole once it is done.
fuzz_one() {
  local target=$1 log="$build/fuzz-logs/$1"
  # New inputs go to a corpus in the build tree; the seeds in fuzz/corpus stay as they are.
  mkdir -p "$build/corpus/$target"
  # shellcheck disable=SC2086 # the options are words
  "$build/${target}_fuzz" ${target_options[$target]:-} -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/findings/${target}-" "$build/corpus/$target" "fuzz/corpus/$target" \
    > "$log.out" 2>&1 && echo 0 > "$log.rc" || echo $? > "$log.rc"
}
parallel="$(nproc)"
for target in "${targets[@]}"; do
  rm -f "$build/fuzz-logs/$target.rc"
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  fuzz_one "$target" &
done
wait
failed=()
for target in "${targets[@]}"; do
  echo "== ${target}_fuzz for ${seconds} s"
  cat "$build/fuzz-logs/$target.out"
  [ "$(cat "$build/fuzz-logs/$target.rc" 2>/dev/null)" = 0 ] || failed+=("$target")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "== findings in: ${failed[*]} (inputs in $build/findings/)"
  exit 1
fi
echo "== no findings"
