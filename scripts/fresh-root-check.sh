#!/usr/bin/env bash
# Runs one of the README's two set-up commands on a bare Debian 12 root, as a new
# user's machine would be: debootstrap's minbase into a temporary folder, a clone of
# this checkout's HEAD in it, the command run inside with chroot, and every mount
# undone and the root deleted afterwards, whatever happens.
#
# Usage (as root): scripts/fresh-root-check.sh test|demo [--as-user] [--keep]
#   test       scripts/test.sh, which must pass
#   demo       scripts/demo.sh, which must build and start the station; its window
#              opens on a virtual display of this machine, is answered (G, then port 1),
#              photographed after the calibration and closed with SIGTERM
#   --as-user  run the command as an ordinary user who has sudo, as the README says a
#              non-root user needs; without it, as root
#   --keep     leave the root in place (its mounts are undone all the same)
# The commit checked is HEAD: commit what you want checked first.
# Environment: QUARNE_FRESH_ROOT_MIRROR (default http://deb.debian.org/debian),
# QUARNE_FRESH_ROOT_CACHE (default /var/cache/quarne-fresh-root: downloaded packages
# only, kept between runs so that a second check downloads less; nothing installed is
# kept), QUARNE_FRESH_ROOT_SHOT (where demo's screenshot goes, default
# ./fresh-root-demo.png).
set -euo pipefail

usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 64; }
command=""
as_user=no
keep=no
for arg in "$@"; do
  case "$arg" in
    test|demo) command=$arg ;;
    --as-user) as_user=yes ;;
    --keep) keep=yes ;;
    *) usage ;;
  esac
done
[ -n "$command" ] || usage
[ "$(id -u)" -eq 0 ] || { echo "fresh-root-check: run it as root (debootstrap, chroot and mount need it)" >&2; exit 77; }
for tool in debootstrap git chroot mount umount findmnt flock; do
  command -v "$tool" >/dev/null ||
    { echo "fresh-root-check: $tool is missing (apt-get install debootstrap git util-linux)" >&2; exit 69; }
done
if [ "$command" = demo ]; then
  for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null ||
      { echo "fresh-root-check: demo needs $tool on this machine (apt-get install xvfb xdotool imagemagick)" >&2; exit 69; }
  done
fi

source_dir=$(cd "$(dirname "$0")/.." && pwd)
mirror=${QUARNE_FRESH_ROOT_MIRROR:-http://deb.debian.org/debian}
cache=${QUARNE_FRESH_ROOT_CACHE:-/var/cache/quarne-fresh-root}
QUARNE_FRESH_ROOT_CACHE_SHOWN=$cache
shot=$(realpath -m "${QUARNE_FRESH_ROOT_SHOT:-fresh-root-demo.png}")
root=$(mktemp -d /var/tmp/quarne-fresh-root.XXXXXX)
# A root's / is world-readable; mktemp's 0700 would lock out every user but root.
chmod 755 "$root"
xvfb_pid=""
log() { printf 'fresh-root-check: %s\n' "$*" >&2; }

# The processes whose root is the bare root (only those named $2, when given), sent signal $1.
kill_inside() {
  local proc
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] || continue
    [ -z "${2:-}" ] || [ "$(cat "$proc/comm" 2>/dev/null)" = "$2" ] || continue
    kill "-$1" "${proc#/proc/}" 2>/dev/null || true
  done
}
# Every mount under the root, deepest first, including any a test left behind.
mounts_under_root() { findmnt -rn -o TARGET | awk -v r="$root" 'index($0, r "/") == 1 || $0 == r' | sort -r; }
clean_up() {
  local status=$?
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  # Whatever the command started inside is ended before its mounts go.
  kill_inside KILL
  local target
  for _ in 1 2 3; do
    while read -r target; do
      [ -n "$target" ] && umount "$target" 2>/dev/null || true
    done < <(mounts_under_root)
  done
  while read -r target; do
    [ -n "$target" ] && umount --lazy "$target" 2>/dev/null || true
  done < <(mounts_under_root)
  if [ -n "$(mounts_under_root)" ]; then
    log "could not undo these mounts; $root is left in place so that nothing behind them is deleted:"
    mounts_under_root >&2
  elif [ "$keep" = yes ]; then
    log "the root is kept in $root"
  else
    rm -rf --one-file-system "$root"
    [ ! -d "$root.cache" ] || rm -rf --one-file-system "$root.cache"
  fi
  exit "$status"
}
trap clean_up EXIT
trap 'exit 130' INT TERM

elapsed() { local s=$(( $(date +%s) - $1 )); printf '%d min %02d s' $((s / 60)) $((s % 60)); }

log "a bare Debian 12 (minbase) in $root"
started=$(date +%s)
mkdir -p "$cache"
# Two checks at once would share apt's lock in the cache: the second one downloads apart.
exec 9> "$cache/lock"
if ! flock -n 9; then
  cache=$root.cache
  log "another check holds $QUARNE_FRESH_ROOT_CACHE_SHOWN; this one downloads into $cache"
fi
mkdir -p "$cache/debootstrap" "$cache/apt/partial"
debootstrap --variant=minbase --cache-dir="$cache/debootstrap" bookworm "$root" "$mirror" \
  > "$root.debootstrap.log" 2>&1 || { tail -20 "$root.debootstrap.log" >&2; exit 1; }
rm -f "$root.debootstrap.log"
log "debootstrap took $(elapsed "$started")"

cp /etc/resolv.conf "$root/etc/resolv.conf"
# sudo looks the host's name up, as on any machine.
printf '127.0.1.1\t%s\n' "$(hostname)" >> "$root/etc/hosts"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"
mount -t tmpfs tmpfs "$root/dev/shm"
mount -t tmpfs tmpfs "$root/tmp"
mount --bind "$cache/apt" "$root/var/cache/apt/archives"
# What apt fetches stays in the cache; minbase removes packages after each install.
rm -f "$root/etc/apt/apt.conf.d/docker-clean"

home=/root
run_as=(env)
if [ "$as_user" = yes ]; then
  home=/home/observer
  chroot "$root" /bin/sh -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq sudo >/dev/null &&
    useradd --create-home --shell /bin/bash observer &&
    echo "observer ALL=(ALL) NOPASSWD:ALL" > /etc/sudoers.d/observer && chmod 440 /etc/sudoers.d/observer'
  run_as=(runuser -u observer -- env)
fi
git clone -q --no-hardlinks "$source_dir" "$root$home/quarne"
[ "$as_user" = no ] || chroot "$root" chown -R observer: "$home/quarne"
log "cloned $(git -C "$source_dir" rev-parse --short HEAD) into $home/quarne"

inside() {
  chroot "$root" "${run_as[@]}" -i HOME="$home" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM=dumb "$@"
}

started=$(date +%s)
if [ "$command" = test ]; then
  log "running scripts/test.sh"
  status=0
  inside bash -c "cd $home/quarne && scripts/test.sh" || status=$?
  log "scripts/test.sh ended with status $status after $(elapsed "$started")"
  exit "$status"
fi

# demo: a virtual display of this machine, its socket seen from inside the root.
display=:$(( 90 + RANDOM % 9 ))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
xvfb_pid=$!
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
log "running scripts/demo.sh on display $display"
inside DISPLAY="$display" bash -c "cd $home/quarne && exec scripts/demo.sh" > "$root/demo.log" 2>&1 &
demo_pid=$!
window=""
# The first run installs and builds: give it as long as a slow machine needs.
for _ in $(seq 1 1800); do
  kill -0 "$demo_pid" 2>/dev/null || break
  window=$(DISPLAY=$display xdotool search --name QUARNE 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 1
done
if [ -z "$window" ]; then
  tail -30 "$root/demo.log" >&2
  log "scripts/demo.sh opened no window (after $(elapsed "$started"))"
  exit 1
fi
log "the station's window opened after $(elapsed "$started")"
sleep 3
DISPLAY=$display xdotool key --window "$window" g
sleep 2
DISPLAY=$display xdotool key --window "$window" 1
# The calibration takes 20 to 40 s; the live trace follows.
sleep 75
DISPLAY=$display import -window root "$shot"
log "the screen after the calibration: $shot"
# The station alone, as systemd or a shutdown would end it; what started it then ends by itself.
kill_inside TERM quarne
status=0
wait "$demo_pid" || status=$?
tail -5 "$root/demo.log" >&2
for kept in QNC.CFG sauve; do
  [ -s "$root$home/quarne/demo-station/$kept" ] || { log "demo-station/$kept was not written"; status=1; }
done
ls "$root$home/quarne/demo-station/"*.sta > /dev/null 2>&1 || { log "no day file in demo-station/"; status=1; }
log "scripts/demo.sh ended with status $status after $(elapsed "$started")"
exit "$status"
