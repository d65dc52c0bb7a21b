#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the same headless work with two programs and compares what each leaves, byte for
# byte: every file of the station's folder, the trace, the text left on the terminal and,
# in the page run, what the status page serves. Two builds that must behave alike (before
# and after a change of structure, native and arm64 under an emulator) pass it.
#
#   scripts/same-run-check.sh [--quick | --full | --cases LIST] [--names A,B] [--keep] PROGRAM_A PROGRAM_B
#   scripts/same-run-check.sh --list
#
# A program is a command, split at spaces, so it may begin with an emulator:
#   scripts/same-run-check.sh --quick build/quarne "qemu-aarch64 -L /usr/aarch64-linux-gnu build-arm64/quarne"
# --full (the default) runs every case, --quick the few that cover most in little time
# (for an emulator, 14-17 times slower), --cases the ones named (see --list). Each case
# runs both programs at once, in folders of their own. --keep (or KEEP=1) leaves the work
# folder for a look, with the whole of each file. Exit status 0 when everything compared
# is the same, 1 when something differs or a run did not end in order, 2 on a wrong
# command line.
set -euo pipefail

all_cases=(month-blocks month-events page day wav iq)
quick_cases=(month-blocks month-events wav iq)

describe() {
  case $1 in
    month-blocks) echo "31 Jan 22:50 to 1 Feb 01:10 on sim, across an hour, a day and a month: RAW recording, echo log," \
                       "the network's files and screen shots; counting by blocks" ;;
    month-events) echo "the same, counting by events" ;;
    page)         echo "the same with the status page on 127.0.0.1:0, paused at the end: its HTML, JSON, metrics," \
                       "days and file index fetched, then SIGTERM" ;;
    day)          echo "a virtual day on sim (echoes=1200), from the first use's questions and a calibration" ;;
    wav)          echo "a 20-minute generated night replayed from WAV" ;;
    iq)           echo "a 10-minute generated night replayed from IQ (cu8) through the software receiver" ;;
  esac
}

usage() { sed -n '8,9p' "$0" | sed 's/^# *//' >&2; exit 2; }

cases=("${all_cases[@]}")
names=(a b)
keep=${KEEP:-0}
programs=()
while [ $# -gt 0 ]; do
  case $1 in
    --quick) cases=("${quick_cases[@]}") ;;
    --full) cases=("${all_cases[@]}") ;;
    --cases) [ $# -ge 2 ] || usage; IFS=, read -ra cases <<< "$2"; shift ;;
    --names) [ $# -ge 2 ] || usage; IFS=, read -ra names <<< "$2"; shift ;;
    --keep) keep=1 ;;
    --list) for c in "${all_cases[@]}"; do
              quick=""; [[ " ${quick_cases[*]} " == *" $c "* ]] && quick=" (quick)"
              printf '%-13s %s%s\n' "$c" "$(describe "$c")" "$quick"
            done; exit 0 ;;
    -h|--help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "same-run-check: unknown option $1" >&2; usage ;;
    *) programs+=("$1") ;;
  esac
  shift
done
if [ ${#programs[@]} -ne 2 ] || [ ${#names[@]} -ne 2 ] || [ "${names[0]}" = "${names[1]}" ]; then usage; fi
for c in "${cases[@]}"; do
  [ -n "$(describe "$c")" ] || { echo "same-run-check: no case $c (see --list)" >&2; exit 2; }
done

# Each program as words, with the words that name files made absolute: the runs start
# in their station folders.
commands=()
for p in "${programs[@]}"; do
  read -ra words <<< "$p"
  command -v "${words[0]}" > /dev/null || { echo "same-run-check: ${words[0]} cannot be run" >&2; exit 2; }
  line=""
  for w in "${words[@]}"; do
    [[ $w == */* && -e $w ]] && w=$(realpath "$w")
    line+="${line:+ }$w"
  done
  commands+=("$line")
done

work=$(mktemp -d /tmp/quarne-same-run.XXXXXX)
if [ "$keep" = 1 ]; then echo "work folder: $work"; else trap 'rm -rf "$work"' EXIT; fi
# Long enough for a virtual day under an emulator; a run that hangs is ended.
run_limit=${SAME_RUN_LIMIT:-1200}

wants() { [[ " ${cases[*]} " == *" $1 "* ]]; }

# The recordings the replays read, the same bytes wherever they are made; both are made
# at once, and only when a case reads them.
make_wav() {
  # A 20-minute night at 8 kHz, 16-bit mono: noise from a fixed generator (four uniform
  # draws summed) and tone bursts of several lengths and strengths.
  python3 - "$work/night.wav" <<'PY'
import math, struct, sys
from array import array

def night(rate, seconds):
    a, c, mask = 6364136223846793005, 1442695040888963407, (1 << 64) - 1
    scale = 1.0 / (1 << 53)  # a power of two: the product is the quotient, exactly
    state = 12345
    samples = [0.0] * (rate * seconds)
    for i in range(len(samples)):
        s1 = (state * a + c) & mask
        s2 = (s1 * a + c) & mask
        s3 = (s2 * a + c) & mask
        state = (s3 * a + c) & mask
        samples[i] = ((s1 >> 11) * scale + (s2 >> 11) * scale + (s3 >> 11) * scale + (state >> 11) * scale - 2.0) * 0.05
    for k, at in enumerate(range(70, seconds - 10, 23)):
        length = (0.3, 1.5, 0.05, 4.0)[k % 4]
        peak = (0.2, 0.5, 0.9, 0.12)[k % 4]
        start = at * rate
        for i in range(int(length * rate)):
            if start + i < len(samples):
                samples[start + i] += peak * math.sin(2 * math.pi * 1000 * i / rate)
    return samples

rate, seconds = 8000, 1200
pcm = array("h", [max(-32768, min(32767, int(round(x * 32767)))) for x in night(rate, seconds)])
if sys.byteorder != "little":
    pcm.byteswap()
data = pcm.tobytes()
header = (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
          struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16) + b"data" + struct.pack("<I", len(data)))
open(sys.argv[1], "wb").write(header + data)
PY
}

make_iq() {
  # The same sky as IQ at 8000 samples a second, raw cu8: the carrier's pings 1000 Hz
  # above the centre, where the receiver tuned to the centre hears them at 1000 Hz.
  python3 - "$work/night.cu8" <<'PY'
import math, random, sys

def night(rate, seconds):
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
    return i_q

def byte(x):
    return max(0, min(255, int(round(127.5 + 127.5 * x))))

rate, seconds = 8000, 600
i_q = night(rate, seconds)
data = bytearray(2 * rate * seconds)
data[0::2] = bytes(byte(x) for x in i_q[0])
data[1::2] = bytes(byte(x) for x in i_q[1])
open(sys.argv[1], "wb").write(data)
PY
}

t0=$SECONDS
makers=()
if wants wav; then make_wav & makers+=($!); fi
if wants iq; then make_iq & makers+=($!); fi
for m in "${makers[@]}"; do wait "$m"; done
[ ${#makers[@]} -eq 0 ] || echo "recordings made: $((SECONDS - t0)) s"

# ---- The cases ---------------------------------------------------------------------

# The month cases: the sampling count and threshold answered in QNC.CFG (no calibration),
# RAW recording on, English; a station record with an observer, so that the network's
# files are written. No FTP or MQTT account: their outcomes come back from threads of
# their own, at moments no virtual clock rules, and nothing is to leave the machine.
month_config=$'COM1\r\n 12566\r\n10\r\nRAW\r\n0\r\n0\r\nGB\r\n'
month_record=$'observer = Test_1\ncountry = France\ncity = Lyon\nlongitude = 4.8356\nlatitude = 45.7639\nfrequency = 143050000\n'
# From 22:50:00: screens before and after each change, the last at the end, 01:10:00.
month_shots=$'599 shot screen-225959.png\n601 shot screen-230001.png\n4199 shot screen-235959.png\n4201 shot screen-000001.png\n7799 shot screen-005959.png\n8400 shot screen-011000.png\n'
month_end=8400

# case_setup NAME: what the case's runs are given.
case_setup() {
  c_config="" c_record="" c_args=() c_page=0
  case $1 in
    month-blocks|month-events|page)
      c_config=$month_config c_record=$month_record
      c_start=2027-01-31T22:50:00 c_source=sim:seed=5,echoes=300
      c_args=(--counting "$([ "$1" = month-blocks ] && echo blocks || echo events)")
      if [ "$1" = page ]; then
        c_page=1 c_args+=(--http 127.0.0.1:0)
        c_script="$month_shots$month_end key Alt+T"$'\n'
      else
        c_script="$month_shots$month_end close"$'\n'
      fi ;;
    day) c_start=2026-12-22T00:00:00 c_source=sim:echoes=1200 c_script=$'86390 close\n' c_args=(--language en --port 1) ;;
    wav) c_start=2026-12-22T03:50:00 c_source=wav:$work/night.wav c_script=$'1190 close\n' c_args=(--language en --port 1) ;;
    iq) c_start=2026-12-22T03:50:00 c_source=iq:$work/night.cu8,rate=8000,freq=143.049e6 c_script=$'590 close\n'
        c_args=(--language en --port 1) ;;
  esac
}

# What the page serves, fetched once the station has paused: the pause holds the
# snapshot still at the last block end before it. The screen's copy is left out: the
# loop renews it by the real clock (each minute unless watched), so the shots taken by
# the script stand for it.
fetch_page() {
  python3 - "$@" <<'PY'
import os, re, sys, time, urllib.request
err_file, pid, shot, into, limit = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], float(sys.argv[5])
give_up = time.monotonic() + limit
def alive():
    try:
        os.kill(pid, 0)
        return True
    except OSError:
        return False
def wait_for(what, test):
    while not test():
        if not alive() or time.monotonic() > give_up:
            sys.exit("the page run never got to " + what)
        time.sleep(0.05)
port = None
def port_known():
    global port
    m = re.search(r"status page on http://127\.0\.0\.1:(\d+)/\n", open(err_file).read())
    port = m and m.group(1)
    return port is not None
wait_for("its status page", port_known)
def get(path):
    with urllib.request.urlopen(f"http://127.0.0.1:{port}{path}", timeout=30) as reply:
        return reply.read()
wait_for("its last screen shot", lambda: os.path.exists(shot))
published = [None]
def still():
    now = re.search(rb'"published": (\d+)', get("/status.json")).group(1)
    same, published[0] = now == published[0], now
    if not same:
        time.sleep(0.5)
    return same
wait_for("its pause", still)
os.makedirs(into)
for name, path in [("index.html", "/"), ("status.json", "/status.json"), ("metrics", "/metrics"),
                   ("days.json", "/days.json"), ("day-31012027.html", "/day/31012027"),
                   ("day-01022027.html", "/day/01022027"), ("files.html", "/files/")]:
    open(os.path.join(into, name), "wb").write(get(path))
PY
}

# run_side CASE SIDE: one headless run in a fresh station folder work/CASE/SIDE.
run_side() {
  local case=$1 side=$2 command=$3 d=$work/$1
  local dir=$d/$side
  mkdir -p "$dir"
  printf '%s' "$c_config" > "$dir/QNC.CFG"
  : > "$dir/sauve"
  [ -z "$c_record" ] || printf '%s' "$c_record" > "$dir/STATION.INI"
  local -a program
  read -ra program <<< "$command"
  local t=$SECONDS status=0
  # The same clock zone and no secrets from the caller's environment, for both.
  (cd "$dir" && exec env -u QUARNE_FTP_PASSWORD -u QUARNE_TEST_STALL_AFTER_BLOCKS TZ=UTC \
      timeout -k 10 "$run_limit" "${program[@]}" --headless --com "1=$c_source" --echo-log \
      --start "$c_start" --script "$d/script" --trace "$d/$side.trace" "${c_args[@]}" \
      > "$d/$side.out" 2> "$d/$side.err") &
  local pid=$!
  if [ "$c_page" = 1 ]; then
    fetch_page "$d/$side.err" "$pid" "$dir/screen-011000.png" "$d/$side.page" "$run_limit" 2> "$d/$side.fetch" ||
      echo "$case on $side: $(tail -1 "$d/$side.fetch")"
    kill -TERM "$pid" 2> /dev/null || true
  fi
  wait "$pid" || status=$?
  echo "$status" > "$d/$side.status"
  echo "$((SECONDS - t))" > "$d/$side.seconds"
}

# What may differ between two runs of the same program, made alike before comparing:
# the README's path on the exit screen (each build names its own), the page's port,
# and in the page run what comes from the real world at the moment of a request (the
# snapshot's age, the disk's free space) and the virtual time at which SIGTERM came
# (the trace's lines after the pause).
normalise() {
  local case=$1 side=$2 d=$work/$1
  mkdir -p "$d/$side.cmp"
  sed 's|^\( *Help: \).*|\1(the README of the build)|' "$d/$side.out" > "$d/$side.cmp/terminal"
  sed 's|\(status page on http://127\.0\.0\.1:\)[0-9]*/|\1PORT/|' "$d/$side.err" >> "$d/$side.cmp/terminal"
  echo "exit status $(cat "$d/$side.status")" >> "$d/$side.cmp/terminal"
  local trace=$d/$side.trace
  [ -e "$trace" ] || trace=/dev/null  # a run that never started
  if [ "$c_page" = 1 ]; then
    awk -v pause="$month_end" '$1 + 0 > pause { $1 = "(after-the-pause)" } { print }' "$trace" > "$d/$side.cmp/trace"
    if [ -d "$d/$side.page" ]; then
      mkdir -p "$d/$side.cmp/page"
      for f in "$d/$side.page"/*; do
        sed -E 's/("snapshot_age_s": )[-0-9.e+]+/\1(real seconds)/; s/("disk_free_bytes": )[0-9]+/\1(the disk'\''s)/;
                s/^(quarne_snapshot_age_seconds) .*/\1 (real seconds)/; s/^(quarne_disk_free_bytes) .*/\1 (the disk'\''s)/;
                s/(<dd id="disk">)[^<]*/\1(the disk'\''s)/' \
          "$f" > "$d/$side.cmp/page/$(basename "$f")"
      done
    fi
  else
    cat "$trace" > "$d/$side.cmp/trace"
  fi
}

# Names, relative to a folder, of every file in it.
files_in() { (cd "$1" 2> /dev/null && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

show_difference() {
  local a=$1 b=$2
  if [ ! -e "$a" ] || [ ! -e "$b" ]; then
    echo "    only in ${names[$([ -e "$a" ] && echo 0 || echo 1)]}"
  elif grep -Iq . "$a" && grep -Iq . "$b"; then
    # The first line that differs, each side's, and how much differs in all.
    local line
    line=$(cmp "$a" "$b" 2>&1 | sed -n 's/.* line \([0-9]*\)$/\1/p' || true)
    if [ -n "$line" ]; then
      echo "    line $line of ${names[0]}: $(sed -n "${line}p" "$a" | cut -c1-150)"
      echo "    line $line of ${names[1]}: $(sed -n "${line}p" "$b" | cut -c1-150)"
    else
      cmp "$a" "$b" 2>&1 | sed 's/^/    /' || true
    fi
    echo "    $(diff "$a" "$b" | grep -c '^<') of $(wc -l < "$a") lines of ${names[0]} and" \
         "$(diff "$a" "$b" | grep -c '^>') of $(wc -l < "$b") of ${names[1]} differ"
  else
    cmp "$a" "$b" 2>&1 | sed 's/^/    /' || true
    [ "$(stat -c %s "$a")" != "$(stat -c %s "$b")" ] ||
      echo "    $(cmp -l "$a" "$b" | wc -l) bytes of $(stat -c %s "$a") differ"
  fi
}

overall=0
compare_case() {
  local case=$1 d=$work/$1 A=${names[0]} B=${names[1]}
  local -a differing=()  # each "WHAT|FILE OF A|FILE OF B"
  local name
  # The station folder, then the trace, the terminal and the page.
  while IFS= read -r name; do
    cmp -s "$d/$A/$name" "$d/$B/$name" || differing+=("$name|$d/$A/$name|$d/$B/$name")
  done < <( (files_in "$d/$A"; files_in "$d/$B") | LC_ALL=C sort -u)
  for name in trace terminal; do
    cmp -s "$d/$A.cmp/$name" "$d/$B.cmp/$name" || differing+=("the $name|$d/$A.cmp/$name|$d/$B.cmp/$name")
  done
  if [ "$c_page" = 1 ]; then
    while IFS= read -r name; do
      cmp -s "$d/$A.cmp/page/$name" "$d/$B.cmp/page/$name" ||
        differing+=("the page's $name|$d/$A.cmp/page/$name|$d/$B.cmp/page/$name")
    done < <( (files_in "$d/$A.cmp/page"; files_in "$d/$B.cmp/page") | LC_ALL=C sort -u)
  fi
  local ended=1 s
  for s in "$A" "$B"; do
    [ "$(cat "$d/$s.status")" = 0 ] || { ended=0; echo "$case on $s: exit status $(cat "$d/$s.status"); $(tail -2 "$d/$s.err")"; }
    if [ "$c_page" = 1 ] && [ ! -d "$d/$s.page" ]; then ended=0; fi
  done
  local times
  times="$A $(cat "$d/$A.seconds") s, $B $(cat "$d/$B.seconds") s"
  if [ ${#differing[@]} -eq 0 ] && [ $ended = 1 ]; then
    local page=""
    [ "$c_page" = 0 ] || page=", $(files_in "$d/$A.page" | wc -l) page documents"
    echo "$case: the same ($(files_in "$d/$A" | wc -l) files, trace of $(wc -l < "$d/$A.cmp/trace") lines," \
         "$(grep -c ' echo [0-9]' "$d/$A.cmp/trace" || true) echoes counted$page; $times)"
    return
  fi
  overall=1
  if [ ${#differing[@]} -eq 0 ]; then
    echo "$case: the runs did not end in order ($times)"
    return
  fi
  local what file_a file_b
  IFS='|' read -r what file_a file_b <<< "${differing[0]}"
  echo "$case: DIFFERENT ($times): ${#differing[@]} differ, the first $what"
  show_difference "$file_a" "$file_b"
  if [ ${#differing[@]} -gt 1 ]; then
    local rest=""
    for name in "${differing[@]:1:10}"; do rest+="${rest:+, }${name%%|*}"; done
    [ ${#differing[@]} -le 11 ] || rest+=" and $((${#differing[@]} - 11)) more"
    echo "  also: $rest"
  fi
}

echo "${names[0]}: ${commands[0]}"
echo "${names[1]}: ${commands[1]}"
for c in "${cases[@]}"; do
  case_setup "$c"
  mkdir -p "$work/$c"
  printf '%s' "$c_script" > "$work/$c/script"
  run_side "$c" "${names[0]}" "${commands[0]}" &
  first=$!
  run_side "$c" "${names[1]}" "${commands[1]}" || true
  wait "$first" || true
  normalise "$c" "${names[0]}"
  normalise "$c" "${names[1]}"
  compare_case "$c"
done
echo "all cases: $((SECONDS - t0)) s; $([ $overall = 0 ] && echo "everything the same" || echo "SOMETHING DIFFERS")"
exit $overall
