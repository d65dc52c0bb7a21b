#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/CMakeLists.boxes.cmake with clang and libFuzzer
# (Debian: clang, libclang-rt-14-dev) in build-fuzz-boxes/, and runs each on a copy
# of its seed corpus for SECONDS seconds (default 20).
#   fuzz/run_boxes.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
build=build-fuzz-boxes
sanitizers=address,undefined

mkdir -p "$build"
# The targets are added at the end of the top-level CMakeLists.txt, once the whole
# project is defined, without touching it.
cat > "$build/add_boxes_fuzz_targets.cmake" <<CMAKE
cmake_language(DEFER CALL include "$PWD/$build/boxes_fuzz_local.cmake")
CMAKE
cat > "$build/boxes_fuzz_local.cmake" <<'CMAKE'
include(${CMAKE_SOURCE_DIR}/fuzz/CMakeLists.boxes.cmake)
foreach(name IN LISTS QUARNE_FUZZ_TARGETS_BOXES)
  add_executable(fuzz_${name} ${QUARNE_FUZZ_${name}_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${QUARNE_FUZZ_${name}_LIBRARIES})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
endforeach()
CMAKE

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,$sanitizers -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DCMAKE_PROJECT_INCLUDE="$PWD/$build/add_boxes_fuzz_targets.cmake" > "$build/configure.log"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(wav msr com_source script options)
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

status=0
for name in "${targets[@]}"; do
  work="$build/corpus-$name"
  mkdir -p "$work" "$build/crashes-$name"
  cp -n fuzz/corpus/"$name"/* "$work"/ 2>/dev/null || true
  extra=()
  # SDL's loader allocates a chunk's length as the header gives it (up to 4 GiB)
  # before it reads what is there: only resident memory is held to the limit.
  [ "$name" = wav ] && extra=(-malloc_limit_mb=4608)
  echo "== $name"
  if ! "$build/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${extra[@]}" \
      -artifact_prefix="$build/crashes-$name/" -print_final_stats=1 "$work" > "$build/fuzz-$name.log" 2>&1; then
    status=1
    echo "   FAILED: see $build/fuzz-$name.log and $build/crashes-$name/"
  fi
  grep -E "^stat::number_of_executed_units|^#[0-9]+.*DONE" "$build/fuzz-$name.log" | tail -2 | sed 's/^/   /'
done
exit $status
