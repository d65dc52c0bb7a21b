#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the same headless work with the native build and the arm64 build (under qemu) and
# compares what each leaves, byte for byte: a virtual day on the simulated box, and the
# replays of a generated night as WAV and as IQ, each with its trace and echo log.
#   scripts/arm64-determinism.sh [NATIVE_QUARNE [ARM64_QUARNE]]
# Defaults: build/quarne and build-arm64/quarne. Exit status 0 when every file is the same.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
native=$(realpath "${1:-$source_dir/build/quarne}")
arm64=$(realpath "${2:-$source_dir/build-arm64/quarne}")
qemu=$(command -v qemu-aarch64-static || command -v qemu-aarch64) ||
  { echo "qemu-aarch64 is missing (apt-get install qemu-user-static)" >&2; exit 2; }
work=$(mktemp -d /tmp/quarne-determinism.XXXXXX)
# KEEP=1 leaves the folders for a look.
[ "${KEEP:-0}" = 1 ] && echo "work folder: $work" || trap 'rm -rf "$work"' EXIT

# A 20-minute night at 8 kHz, 16-bit mono: noise from a fixed generator and tone bursts of
# several lengths and strengths, the same bytes wherever it is made.
python3 - "$work/night.wav" <<'PY'
import math, struct, sys
rate, seconds = 8000, 1200
state = 12345
def uniform():
    global state
    state = (state * 6364136223846793005 + 1442695040888963407) % (1 << 64)
    return (state >> 11) / float(1 << 53)
samples = [0.0] * (rate * seconds)
for i in range(len(samples)):
    samples[i] = (sum(uniform() for _ in range(4)) - 2.0) * 0.05
for k, at in enumerate(range(70, seconds - 10, 23)):
    length = (0.3, 1.5, 0.05, 4.0)[k % 4]
    peak = (0.2, 0.5, 0.9, 0.12)[k % 4]
    start = at * rate
    for i in range(int(length * rate)):
        if start + i < len(samples):
            samples[start + i] += peak * math.sin(2 * math.pi * 1000 * i / rate)
data = b"".join(struct.pack("<h", max(-32768, min(32767, int(round(s * 32767))))) for s in samples)
header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16) + b"data" + struct.pack("<I", len(data))
open(sys.argv[1], "wb").write(header + data)
PY

# The same sky as IQ at 8000 samples a second, raw cu8: the carrier's pings 1000 Hz above
# the centre, where the receiver tuned to the centre hears them at 1000 Hz.
python3 - "$work/night.cu8" <<'PY'
import math, random, sys
rate, seconds = 8000, 600
rng = random.Random(2027)
i_q = [[rng.gauss(0.0, 0.05) for _ in range(rate * seconds)] for _ in range(2)]
for k, at in enumerate(range(70, seconds - 10, 17)):
    length = (0.3, 1.5, 0.05, 4.0)[k % 4]
    peak = (0.2, 0.5, 0.9, 0.12)[k % 4]
    start = at * rate
    for n in range(int(length * rate)):
        if start + n < rate * seconds:
            phase = 2 * math.pi * 1000 * n / rate
            i_q[0][start + n] += peak * math.cos(phase)
            i_q[1][start + n] += peak * math.sin(phase)
def byte(x):
    return max(0, min(255, int(round(127.5 + 127.5 * x))))
data = bytearray(2 * rate * seconds)
data[0::2] = bytes(byte(x) for x in i_q[0])
data[1::2] = bytes(byte(x) for x in i_q[1])
open(sys.argv[1], "wb").write(data)
PY

# run NAME PROGRAM... : one headless run in a fresh station folder work/NAME/<build>.
run() {
  local case=$1 build=$2 script=$3 start=$4 com=$5; shift 5
  local dir=$work/$case/$build
  mkdir -p "$dir" && : > "$dir/QNC.CFG" && : > "$dir/sauve"
  printf '%s' "$script" > "$work/$case.script"
  local t0=$SECONDS
  (cd "$dir" && "$@" --headless --com "1=$com" --language en --port 1 --echo-log \
      --start "$start" --script "$work/$case.script" --trace "$work/$case/$build.trace" \
      > "$work/$case/$build.out" 2>&1) || echo "$case on $build: exit status $?"
  echo "$case on $build: $((SECONDS - t0)) s"
}

status=0
compare() {
  local case=$1
  if diff -r "$work/$case/native" "$work/$case/arm64" > "$work/$case.diff" &&
     cmp -s "$work/$case/native.trace" "$work/$case/arm64.trace"; then
    echo "$case: the same ($(ls "$work/$case/native" | wc -l) files, trace of $(wc -l < "$work/$case/native.trace") lines," \
         "$(grep -c ' echo [0-9]' "$work/$case/native.trace" || true) echoes counted)"
  else
    status=1
    echo "$case: DIFFERENT"
    head -40 "$work/$case.diff"
    diff "$work/$case/native.trace" "$work/$case/arm64.trace" | head -20 || true
  fi
  ls -l "$work/$case/native" | sed 1d
}

day_script=$'86390 close\n'
run day native "$day_script" 2026-12-22T00:00:00 sim:echoes=1200 "$native"
run day arm64 "$day_script" 2026-12-22T00:00:00 sim:echoes=1200 "$qemu" "$arm64"
compare day
wav_script=$'1190 close\n'
run wav native "$wav_script" 2026-12-22T03:50:00 "wav:$work/night.wav" "$native"
run wav arm64 "$wav_script" 2026-12-22T03:50:00 "wav:$work/night.wav" "$qemu" "$arm64"
compare wav
iq_script=$'590 close\n'
run iq native "$iq_script" 2026-12-22T03:50:00 "iq:$work/night.cu8,rate=8000,freq=143.049e6" "$native"
run iq arm64 "$iq_script" 2026-12-22T03:50:00 "iq:$work/night.cu8,rate=8000,freq=143.049e6" "$qemu" "$arm64"
compare iq
exit $status
