#!/usr/bin/env bash
# Installs what is missing, builds, and starts the station on the simulated
# interface box in the demo station folder demo-station/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build
cmake --build build -j "$(nproc)" --target quarne
mkdir -p demo-station
cd demo-station
# A first start needs both files; empty ones are a first-use configuration.
[ -e QNC.CFG ] || : > QNC.CFG
[ -e sauve ] || : > sauve
exec ../build/quarne --simulate "$@"
