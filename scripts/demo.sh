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
# A livelier sky than the real one, so that echoes show within a minute or two.
lively=sim:echoes=1200
exec ../build/quarne --com 1=$lively --com 2=$lively --com 3=$lively --com 4=$lively "$@"
