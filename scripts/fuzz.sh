#!/usr/bin/env bash
# Builds the fuzz targets of every reader of outside input with clang, libFuzzer and the address and
# undefined-behaviour sanitizers in build-fuzz/, then runs each for SECONDS (default
# 20) from its seed corpus in fuzz/corpus/. A crash, a sanitizer report or a broken
# property stops the script with a failure, the input that caused it kept in
# build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
targets=()
for source in fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  targets+=("${name%_fuzz}")
done

cmake -S . -B build-fuzz -DQUARNE_FUZZ=ON -DQUARNE_BENCHMARKS=OFF -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/%/_fuzz}"

mkdir -p build-fuzz/findings
for target in "${targets[@]}"; do
  # New inputs go to a corpus in the build tree; the seeds in fuzz/corpus stay as they are.
  mkdir -p "build-fuzz/corpus/$target"
  echo "== ${target}_fuzz for ${seconds} s"
  "build-fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="build-fuzz/findings/${target}-" "build-fuzz/corpus/$target" "fuzz/corpus/$target"
done
echo "== no findings"
