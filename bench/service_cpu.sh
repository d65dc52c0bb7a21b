#!/usr/bin/env bash
# The CPU the station costs as a service, as a share of one core, acquiring on the
# simulated box: without the status page, and with it while a client asks for the page
# once a second; and, when mosquitto is installed, with the page, two readers of its
# /events and the MQTT output to a broker on the loopback. Measures utime + stime from
# /proc/PID/stat.
# Usage: bench/service_cpu.sh [PATH_TO_QUARNE]   (default build/quarne)
# QUARNE_CPU_SECONDS (default 60) is the measuring window, QUARNE_CPU_SETTLE_SECONDS
# (default 5) the time let pass before it.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
quarne=$(realpath "${1:-$here/../build/quarne}")
seconds=${QUARNE_CPU_SECONDS:-60}
settle=${QUARNE_CPU_SETTLE_SECONDS:-5}
work=$(mktemp -d)
station_pid=""
poller_pid=""
broker_pid=""
stream_pids=()

cleanup() {
  [ -n "$poller_pid" ] && kill "$poller_pid" 2>/dev/null || true
  for pid in "${stream_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "$broker_pid" ] && kill "$broker_pid" 2>/dev/null || true
  if [ -n "$station_pid" ] && kill -0 "$station_pid" 2>/dev/null; then kill -TERM "$station_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

fail() {
  echo "service_cpu: $*" >&2
  exit 1
}

cpu_ticks() {
  local stat
  stat=$(cat "/proc/$station_pid/stat") || fail "the station ended early: $(cat "$work/err")"
  stat=${stat##*) }
  echo $(($(echo "$stat" | cut -d ' ' -f 12) + $(echo "$stat" | cut -d ' ' -f 13)))
}

[ -x "$quarne" ] || fail "no station program at $quarne: build it first"
command -v curl >/dev/null || fail "curl is missing"
ticks_per_second=$(getconf CLK_TCK)

# Prints the share of a core the station took over the window, in percent.
measure() {
  local folder="$work/$1" streams=0
  shift
  if [ "${1:-}" = "--streams" ]; then
    streams=$2
    shift 2
  fi
  mkdir -p "$folder"
  printf 'COM1\r\n 12566\r\n10\r\nNO FILE\r\n0\r\n0\r\nGB\r\n' >"$folder/QNC.CFG"
  : >"$folder/sauve"
  [ -n "${QUARNE_CPU_RECORD:-}" ] && printf '%s' "$QUARNE_CPU_RECORD" >"$folder/STATION.INI"
  (cd "$folder" && exec "$quarne" --service --com 1=sim "$@" >/dev/null 2>"$work/err") &
  station_pid=$!
  sleep "$settle"
  local address
  address=$(grep -o 'http://[^/]*/' "$work/err" | head -n 1 || true)
  if [ -n "$address" ]; then
    (while true; do
       curl -s -o /dev/null "$address" || true
       sleep 1
     done) &
    poller_pid=$!
    for ((i = 0; i < streams; i++)); do
      curl -sN -o /dev/null "${address}events" &
      stream_pids+=($!)
    done
  fi
  local before after
  before=$(cpu_ticks)
  sleep "$seconds"
  after=$(cpu_ticks)
  [ -n "$poller_pid" ] && kill "$poller_pid" 2>/dev/null && wait "$poller_pid" 2>/dev/null || true
  poller_pid=""
  for pid in "${stream_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  stream_pids=()
  kill -TERM "$station_pid"
  wait "$station_pid" || true
  station_pid=""
  python3 -c "print(f'{100 * ($after - $before) / $ticks_per_second / $seconds:.2f}')"
}

plain=$(measure plain)
page=$(measure page --http 127.0.0.1:0)
echo "service on sim:                      $plain % of a core"
echo "service on sim, page asked each 1 s: $page % of a core"
python3 -c "print(f'difference: {$page - $plain:+.2f} percentage points')"

command -v mosquitto >/dev/null || exit 0
broker_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'listener %s 127.0.0.1\nallow_anonymous true\npersistence false\n' "$broker_port" >"$work/mosquitto.conf"
[ "$(id -u)" = 0 ] && echo 'user root' >>"$work/mosquitto.conf"
mosquitto -c "$work/mosquitto.conf" >"$work/broker.log" 2>&1 &
broker_pid=$!
sleep 1
export QUARNE_CPU_RECORD=$'observer = Bench\nmqtt_host = 127.0.0.1:'"$broker_port"$'\n'
outputs=$(measure outputs --streams 2 --http 127.0.0.1:0)
unset QUARNE_CPU_RECORD
echo "service on sim, page, MQTT, 2 /events: $outputs % of a core"
python3 -c "print(f'difference to the page alone: {$outputs - $page:+.2f} percentage points')"
