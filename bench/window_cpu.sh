#!/usr/bin/env bash
# The CPU the station in its window costs, as a share of one core, in three cases:
# waiting on the language screen, acquiring on the simulated box, acquiring on a
# WAV file. Runs on a virtual display; measures utime + stime from /proc/PID/stat.
# Usage: bench/window_cpu.sh [PATH_TO_QUARNE]   (default build/quarne)
# QUARNE_CPU_SECONDS (default 60) is the measuring window, QUARNE_CPU_SETTLE_SECONDS
# (default 10) the time let pass before it.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
quarne=$(realpath "${1:-$here/../build/quarne}")
seconds=${QUARNE_CPU_SECONDS:-60}
settle=${QUARNE_CPU_SETTLE_SECONDS:-10}
work=$(mktemp -d)
xvfb_pid=""
station_pid=""

cleanup() {
  stop_station
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then kill -TERM "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}

# SIGTERM asks for the orderly end; a station that does not go within 10 s is killed.
stop_station() {
  [ -n "$station_pid" ] || return 0
  if kill -0 "$station_pid" 2>/dev/null; then
    kill -TERM "$station_pid" 2>/dev/null || true
    local tries=100
    while [ "$tries" -gt 0 ] && ! station_ended; do
      sleep 0.1
      tries=$((tries - 1))
    done
    station_ended || kill -KILL "$station_pid" 2>/dev/null || true
  fi
  wait "$station_pid" 2>/dev/null || true
  station_pid=""
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

fail() {
  echo "window_cpu: $*" >&2
  exit 1
}

# A process that has ended stays a zombie until waited for.
station_ended() {
  local state
  state=$(station_stat_field 1) || return 0
  [ "$state" = Z ]
}

# Field N after the command name of /proc/PID/stat: 1 is the state, 12 utime, 13 stime.
station_stat_field() {
  local stat
  stat=$(cat "/proc/$station_pid/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  echo "$stat" | cut -d ' ' -f "$1"
}

cpu_ticks() { echo $(($(station_stat_field 12) + $(station_stat_field 13))); }

[ -x "$quarne" ] || fail "no station program at $quarne: build it first"
command -v Xvfb >/dev/null || fail "Xvfb is missing: run scripts/install-deps.sh --tests"
command -v python3 >/dev/null || fail "python3 is missing"

# Xvfb picks a free display itself and writes its number, so parallel runs never clash.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"


# Ten seconds of white noise, 16-bit mono at 8 kHz, replayed in a loop.
python3 - "$work/noise.wav" <<'EOF'
import random, struct, sys, wave
rate = 8000
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(rate)
    rng = random.Random(1)
    out.writeframes(b"".join(struct.pack("<h", rng.randint(-8000, 8000)) for _ in range(rate * 10)))
EOF

new_station_folder() {
  rm -rf "$work/station"
  mkdir "$work/station"
  : >"$work/station/QNC.CFG"
  : >"$work/station/sauve"
}

# A configuration that goes straight to acquisition on COM1, without calibration.
acquiring_configuration() {
  printf '%s\r\n' COM1 ' 12460' 10 'NO FILE' 0 0 GB >"$work/station/QNC.CFG"
}

ticks_per_second=$(getconf CLK_TCK)

# Starts the station with the given options, lets it settle, and prints its CPU share.
measure() {
  local name=$1
  shift
  (cd "$work/station" && exec "$quarne" "$@" >out.txt 2>err.txt) &
  station_pid=$!
  sleep "$settle"
  station_ended && fail "$name: the station ended early: $(cat "$work/station/err.txt")"
  local ticks_before ticks_after start_ns end_ns
  ticks_before=$(cpu_ticks)
  start_ns=$(date +%s%N)
  sleep "$seconds"
  ticks_after=$(cpu_ticks)
  end_ns=$(date +%s%N)
  station_ended && fail "$name: the station ended during the measurement"
  stop_station
  awk -v name="$name" -v ticks=$((ticks_after - ticks_before)) -v hz="$ticks_per_second" \
    -v ns=$((end_ns - start_ns)) \
    'BEGIN { printf "%-28s %6.2f %% of one core\n", name, 100 * ticks / hz / (ns / 1e9) }'
}

echo "window_cpu: $seconds s measured after $settle s settling, $quarne"
new_station_folder
measure "language screen (waiting)" --com 1=sim
new_station_folder
acquiring_configuration
measure "acquiring, simulated box" --com 1=sim
new_station_folder
acquiring_configuration
measure "acquiring, WAV file" --com "1=wav:$work/noise.wav,loop"
