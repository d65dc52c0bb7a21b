#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors, runs every
# test, then the reliability suite (sanitizers and fuzzing: scripts/reliability.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
cmake -S . -B build -DQUARNE_WERROR=ON
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)"
scripts/reliability.sh
