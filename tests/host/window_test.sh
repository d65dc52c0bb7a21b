#!/usr/bin/env bash
# The station in a real window on a virtual display: the window at scale 2 shows
# the main screen, keys and clicks reach the station as DOS codes and surface
# pixels, and the close button, SIGTERM, SIGINT and SIGHUP end it with the exit
# screen and status 0. Without a display it says so and exits 69, also when SDL
# would fall back to a video driver that shows nothing.
# Usage: window_test.sh PATH_TO_QUARNE
set -euo pipefail

quarne=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
xvfb_pid=""
station_pid=""

cleanup() {
  if [ -n "$station_pid" ] && kill -0 "$station_pid" 2>/dev/null; then kill -KILL "$station_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then kill -TERM "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "window_test: FAILED: $*" >&2
  for log in "$work"/station/trace.txt "$work"/station/out.txt "$work"/station/err.txt "$work"/xvfb.log; do
    [ -s "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }
  done
  exit 1
}

# Polls `condition` (a command) every 0.1 s for at most `seconds`.
wait_for() {
  local seconds=$1
  shift
  local tries=$((seconds * 10))
  while ! "$@" 2>/dev/null; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

for tool in Xvfb xdotool import cc od; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh --tests"
done

# Xvfb picks a free display itself and writes its number, so parallel runs never clash.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
wait_for 10 xdotool getdisplaygeometry >/dev/null || fail "Xvfb on $DISPLAY does not answer"

# xdotool's windowclose destroys the window; a close button sends WM_DELETE_WINDOW.
cc -o "$work/window_close_request" "$here/window_close_request.c" -lX11 || fail "cannot build the close helper"

new_station_folder() {
  rm -rf "$work/station"
  mkdir "$work/station"
  : >"$work/station/QNC.CFG"
  : >"$work/station/sauve"
}

start_station() {
  new_station_folder
  (cd "$work/station" && exec "$quarne" "$@" --simulate --trace trace.txt >out.txt 2>err.txt) &
  station_pid=$!
  window=$(timeout 20 xdotool search --sync --name "QUARNE v 5.1" | head -n 1) || fail "no window titled \"QUARNE v 5.1\""
  [ -n "$window" ] || fail "no window titled \"QUARNE v 5.1\""
}

# A process that has ended stays a zombie until waited for.
station_ended() {
  local state
  state=$(cut -d ' ' -f 3 "/proc/$station_pid/stat" 2>/dev/null) || return 0
  [ "$state" = Z ]
}

# Waits for the station to end and checks the orderly end: status 0, the exit screen.
expect_orderly_end() {
  local how=$1
  wait_for 15 station_ended || fail "$how did not end the station within 15 s"
  local status=0
  wait "$station_pid" || status=$?
  station_pid=""
  [ "$status" -eq 0 ] || fail "$how: exit status $status, not 0"
  grep -qF "BY from QUARNE V 5.1 DOS !" "$work/station/out.txt" || fail "$how: no exit screen on standard output"
}

shot="$work/shot.ppm"
take_shot() { import -window "$window" -depth 8 "$shot"; }

# The colour of window pixel (x, y) of the last shot as "R G B".
window_pixel() {
  local header_bytes width
  header_bytes=$(head -n 3 "$shot" | wc -c)
  width=$(sed -n 2p "$shot" | cut -d ' ' -f 1)
  od -An -tu1 -j $((header_bytes + ($2 * width + $1) * 3)) -N 3 "$shot" | tr -s ' ' | sed 's/^ //'
}

# At scale 2 a surface pixel is a 2 x 2 square; all four of its window pixels must have its colour.
expect_surface_colour() {
  local x=$1 y=$2 expected=$3 what=$4
  for dy in 0 1; do
    for dx in 0 1; do
      local seen
      seen=$(window_pixel $((2 * x + dx)) $((2 * y + dy)))
      [ "$seen" = "$expected" ] || fail "$what: surface ($x, $y) shows $seen at window ($((2 * x + dx)), $((2 * y + dy))), expected $expected"
    done
  done
}

blue="0 0 170"
cyan="0 170 170"
light_grey="170 170 170"
white="255 255 255"
red="170 0 0"

main_screen_drawn() {
  take_shot && [ "$(window_pixel 200 8)" = "$white" ] && [ "$(window_pixel 62 932)" = "$light_grey" ]
}

trace_has() { grep -qE "^[0-9.]+ $1\$" "$work/station/trace.txt"; }
beeps() { grep -cE '^[0-9.]+ beep$' "$work/station/trace.txt" || true; }

# --- The window, its size and the main screen at scale 2.
start_station --scale 2
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "1280x960" ] || fail "the window is $geometry, expected 1280x960 at --scale 2"
wait_for 15 main_screen_drawn || fail "the main screen did not appear in the window"

expect_surface_colour 10 200 "$blue" "background"
expect_surface_colour 100 4 "$white" "top bar, outer frame line"
expect_surface_colour 100 5 "$white" "top bar, inner frame line"
expect_surface_colour 100 3 "$blue" "background above the top bar"
expect_surface_colour 100 6 "$blue" "top bar inside its frame"
expect_surface_colour 600 88 "$light_grey" "status band"
expect_surface_colour 300 98 "$white" "main panel area frame"
expect_surface_colour 300 120 "$cyan" "main panel area between the panels"
expect_surface_colour 31 466 "$light_grey" "chart panel"
expect_surface_colour 300 472 "$white" "chart panel frame"
expect_surface_colour 265 38 "$light_grey" "Start button face"

# The language screen, when the run shows it (a first start asks for the language),
# holds the French flag and beeps at a click on Start.
language_screen_shown() {
  take_shot && [ "$(window_pixel 221 441)" = "$blue" ] && [ "$(window_pixel 341 441)" = "$red" ]
}
language_screen=false
if wait_for 3 language_screen_shown; then language_screen=true; fi

# --- Clicks: the Start region begins at surface x 256; x 255 is its face's edge, outside.
# At scale 2, window x 510 and 511 show surface x 255, window x 512 shows 256.
xdotool mousemove --window "$window" 511 43 click 1
wait_for 5 trace_has "pointer buttons 1 255 21" || fail "a click at window (511, 43) did not reach surface (255, 21)"
sleep 0.5
if $language_screen; then
  [ "$(beeps)" -eq 0 ] || fail "a click just outside the Start region beeped"
fi
xdotool mousemove --window "$window" 512 42 click 1
wait_for 5 trace_has "pointer buttons 1 256 21" || fail "a click at window (512, 42) did not reach surface (256, 21)"
if $language_screen; then
  wait_for 5 test "$(beeps)" -eq 1 || fail "a click on the Start region's first pixel did not beep once"
fi
trace_has "pointer buttons 0 256 21" || fail "the button's release was not seen"

# --- Keys: characters through the layout in code page 437, Alt and Ctrl letters, an
# extended key; Alt+Enter switches full screen and gives no key; Alt on the top row
# gives its own code and Ctrl+. none, never the character the desktop types with them.
xdotool key eacute alt+s ctrl+t F1 alt+Return alt+1 ctrl+period alt+minus Tab alt+Return
wait_for 5 trace_has "key 9" || fail "the typed keys did not all arrive"
keys=$(sed -nE 's/^[0-9.]+ key (.*)$/\1/p' "$work/station/trace.txt" | tr '\n' '/')
expected_keys="130/0 31/20/0 59/0 120/0 130/9/"
[ "$keys" = "$expected_keys" ] || fail "typed keys gave \"$keys\", expected \"$expected_keys\""

# --- The close button ends the station in order.
"$work/window_close_request" "$window" || fail "cannot send the close request"
expect_orderly_end "the close button"
trace_has "window close" || fail "the close request was not traced"

# --- Signals ask for the same orderly end; the default scale on this desktop is 2.
for signal in TERM INT HUP; do
  start_station
  geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
  [ "$geometry" = "1280x960" ] || fail "the default window on a 1280x1024 desktop is $geometry, not 1280x960"
  wait_for 15 main_screen_drawn || fail "SIG$signal run: the main screen did not appear"
  kill -"$signal" "$station_pid"
  expect_orderly_end "SIG$signal"
done

# --- No display: one line that points to --headless, status 69.
new_station_folder
status=0
(cd "$work/station" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 timeout 20 "$quarne" --simulate \
  >out.txt 2>err.txt) || status=$?
[ "$status" -eq 69 ] || fail "without a display: exit status $status, not 69"
[ "$(wc -l <"$work/station/err.txt")" -eq 1 ] || fail "without a display: not exactly one line on standard error"
grep -q -- "--headless" "$work/station/err.txt" || fail "without a display: the line does not point to --headless"

# --- No display and no driver named: SDL falls back to a driver that shows nothing
# (offscreen, dummy); the station refuses it at once, as when no driver starts.
new_station_folder
status=0
started=$(date +%s)
(cd "$work/station" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$quarne" --simulate \
  >out.txt 2>err.txt) || status=$?
[ "$status" -eq 69 ] || fail "without a display and no driver named: exit status $status, not 69"
[ $(($(date +%s) - started)) -le 5 ] || fail "without a display and no driver named: it took more than 5 s to give up"
[ "$(wc -l <"$work/station/err.txt")" -eq 1 ] || fail "without a display and no driver named: not exactly one line on standard error"
grep -q -- "--headless" "$work/station/err.txt" || fail "without a display and no driver named: the line does not point to --headless"

echo "window_test: passed"
