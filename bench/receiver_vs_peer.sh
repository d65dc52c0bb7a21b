#!/bin/sh
# The station's IQ receiver against the same chain in GNU Radio, on the same cu8 file
# and pinned to the same core: a rotator to bring the band's centre to 0 Hz, a
# rational resampler to 8 kHz, a 117-tap Kaiser sideband low-pass, a rotator back
# up, the real part; the file read and its bytes turned into complex floats. Each
# side's CPU seconds are its own count over the run, start-up left out; the runs
# alternate, and the ratio is that of the medians.
#   bench/receiver_vs_peer.sh [BUILD_DIR] [RUNS] [CORE]
# GNU Radio (Debian's) is installed when missing; it is not a dependency of the station.
set -eu
# Debian's Python, where GNU Radio and NumPy are installed, whatever else is on the PATH.
python=/usr/bin/python3

build=${1:-build}
runs=${2:-5}
core=${3:-13}
receiver="$build/quarne_receiver_on_file"
[ -x "$receiver" ] || { echo "no $receiver: build the benchmarks first" >&2; exit 1; }
if ! "$python" -c 'import gnuradio.gr' 2>/dev/null; then
  apt-get install -y --no-install-recommends gnuradio >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/make_cu8.py" <<'PY'
# A dongle's noise of a few counts and a tone 1 kHz above the frequency tuned.
import sys
import numpy as np
path, rate, offset, seconds = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
rng = np.random.default_rng(3)
with open(path, "wb") as out:
    step = int(rate)
    for start in range(0, int(rate * seconds), step):
        n = np.arange(start, start + step)
        iq = rng.normal(0, 3, step) + 1j * rng.normal(0, 3, step)
        iq += 6 * np.exp(2j * np.pi * (offset + 1000) / rate * n)
        pairs = np.empty(2 * step)
        pairs[0::2], pairs[1::2] = iq.real, iq.imag
        out.write(np.clip(np.round(pairs + 127.5), 0, 255).astype(np.uint8).tobytes())
PY

cat >"$work/peer.py" <<'PY'
import math, sys, time
import numpy as np
from gnuradio import blocks, filter, gr
path, rate, offset = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
audio, centre = 8000, 1650.0
g = math.gcd(int(rate), audio)
taps = 117
n = np.arange(taps) - (taps - 1) / 2
cutoff = (1350 + 150) / audio
h = 2 * cutoff * np.sinc(2 * cutoff * n) * np.kaiser(taps, 0.1102 * (70 - 8.7))
h /= h.sum()
tb = gr.top_block()
source = blocks.file_source(gr.sizeof_char, path, False)
to_float = blocks.uchar_to_float()
to_zero = blocks.add_const_ff(-127.5)
# Interleaved floats are complex floats: two to an item.
pairs = blocks.stream_to_vector(gr.sizeof_float, 2)
down = blocks.rotator_cc(-2 * math.pi * (offset + centre) / rate)
resampler = filter.rational_resampler_ccc(audio // g, int(rate) // g)
# Room before the resampler for its taps' span at 2.4 MS/s (thousands of samples).
down.set_min_output_buffer(1 << 16)
sideband = filter.fir_filter_ccf(1, h.astype(np.float32).tolist())
up = blocks.rotator_cc(2 * math.pi * centre / audio)
real = blocks.complex_to_real()
sink = blocks.null_sink(gr.sizeof_float)
tb.connect(source, to_float, to_zero, pairs, down, resampler, sideband, up, real, sink)
cpu_from = time.process_time()
tb.run()
if sink.nitems_read(0) < 0.99 * audio * len(np.memmap(path, np.uint8)) / 2 / rate:
    sys.exit("the flowgraph stopped before the end of the file")
print("cpu_s %.4f" % (time.process_time() - cpu_from))
PY

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for case in "250000 60" "2400000 20"; do
  set -- $case
  rate=$1 seconds=$2 offset=-62500
  file="$work/iq.cu8"
  "$python" "$work/make_cu8.py" "$file" "$rate" "$offset" "$seconds"
  : >"$work/ours" ; : >"$work/peer"
  i=0
  while [ "$i" -lt "$runs" ]; do
    taskset -c "$core" "$receiver" "$file" "$rate" "$offset" | awk '/^cpu_s/ { print $2 }' >>"$work/ours"
    taskset -c "$core" "$python" "$work/peer.py" "$file" "$rate" "$offset" | awk '/^cpu_s/ { print $2 }' >>"$work/peer"
    i=$((i + 1))
  done
  ours=$(median <"$work/ours")
  peer=$(median <"$work/peer")
  awk -v r="$rate" -v s="$seconds" -v o="$ours" -v p="$peer" -v runs="$runs" 'BEGIN {
    printf "%8d S/s: receiver %.4f core-s per s of IQ, GNU Radio %.4f; ratio %.2f (medians of %d runs)\n",
           r, o / s, p / s, o / p, runs }'
done
