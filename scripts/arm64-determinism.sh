#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the same headless work with the native build and the arm64 build (under qemu) and
# compares what each leaves, byte for byte; scripts/same-run-check.sh holds the runs.
#   scripts/arm64-determinism.sh [--quick | --full | --cases LIST] [--keep] [NATIVE_QUARNE [ARM64_QUARNE]]
# Defaults: build/quarne and build-arm64/quarne, every case (--quick: the few for CI).
# qemu finds the arm64 libraries where multiarch puts them; QEMU_LD_PREFIX names another
# root. Exit status 0 when every file is the same.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
options=() builds=()
while [ $# -gt 0 ]; do
  case $1 in
    --cases) options+=("$1" "${2:?--cases needs a list}"); shift ;;
    -*) options+=("$1") ;;
    *) builds+=("$1") ;;
  esac
  shift
done
native=$(realpath "${builds[0]:-$source_dir/build/quarne}")
arm64=$(realpath "${builds[1]:-$source_dir/build-arm64/quarne}")
qemu=$(command -v qemu-aarch64-static || command -v qemu-aarch64) ||
  { echo "qemu-aarch64 is missing (apt-get install qemu-user-static)" >&2; exit 2; }
exec "$source_dir/scripts/same-run-check.sh" --names native,arm64 "${options[@]}" "$native" "$qemu $arm64"
