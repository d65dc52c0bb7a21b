#!/usr/bin/env bash
# The reliability suite, after the plain build's tests: the whole suite again built
# by clang under AddressSanitizer and UndefinedBehaviorSanitizer (the tree that holds
# the fuzz targets too), every fuzz target for a few seconds (QUARNE_FUZZ_SECONDS,
# default 5), and the boxes, the real-time capture path, the upload, the snapshot
# board and the status page under ThreadSanitizer.
# Any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/fuzz.sh --build-only
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The suppressions name functions, which LeakSanitizer learns from llvm's symbolizer:
# without it a known leak of a library would be reported as the station's.
symbolizer=$(command -v llvm-symbolizer || command -v llvm-symbolizer-14 || true)
if [ -z "$symbolizer" ]; then
  echo "reliability: llvm-symbolizer is missing (scripts/install-deps.sh --tests installs it)" >&2
  exit 69
fi
export ASAN_SYMBOLIZER_PATH="$symbolizer"
export LSAN_OPTIONS="suppressions=$PWD/scripts/leak-suppressions.txt"
# What the window's libraries (X11, Mesa) keep when they are unloaded is theirs: the
# tests that open SDL's video run without the leak check; every other test has it.
window_tests='OffscreenWindowBackend|VideoDriver|window_test'
# The month's soak has run in the plain build; it is the same code, many times slower here.
# The plain run's timings start the longest tests first here too, in a tree that has
# no timings of its own yet.
if [ -f build/Testing/Temporary/CTestCostData.txt ] && [ ! -f build-san/Testing/Temporary/CTestCostData.txt ]; then
  mkdir -p build-san/Testing/Temporary
  cp build/Testing/Temporary/CTestCostData.txt build-san/Testing/Temporary/
fi
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-san --output-on-failure -j "$jobs" -E "VirtualMonth|$window_tests"
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-san --output-on-failure -j "$jobs" -R "$window_tests"

echo "== Fuzzing"
scripts/fuzz.sh "${QUARNE_FUZZ_SECONDS:-5}"

echo "== ThreadSanitizer"
cmake -S . -B build-tsan -DQUARNE_WERROR=ON -DQUARNE_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_FLAGS="-O1 -g1 -fsanitize=thread -fno-omit-frame-pointer" > /dev/null
cmake --build build-tsan -j "$jobs" --target tests_boxes tests_realtime tests_uplink tests_station tests_status_page
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
# The IQ night and the receiver run on one thread: what they check has run in the
# builds above, and here they would take a minute for no thread.
ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L '^(boxes|realtime|uplink|station|status_page)$' \
  -E '^(RadioNight|IqReceiver)'
