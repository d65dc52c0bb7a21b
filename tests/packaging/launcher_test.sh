#!/usr/bin/env bash
# The menu's launcher before a stand-in for quarne: it makes ~/quarne with the two empty
# files a first start needs, never overwrites them, starts the quarne beside it in that
# folder with its arguments, wherever it was started from, and ends with its status.
# Usage: launcher_test.sh PATH_TO_QUARNE BUILD_DIR SOURCE_DIR VERSION
. "$(dirname "$0")/common.sh"

bin=$work/bin
mkdir "$bin"
cp "$source_dir/packaging/quarne-station" "$bin/"
cat >"$bin/quarne" <<'STANDIN'
#!/bin/sh
printf 'folder=%s\n' "$PWD"
for arg in "$@"; do printf 'arg=%s\n' "$arg"; done
exit "${STANDIN_STATUS:-0}"
STANDIN
chmod +x "$bin/quarne"

home=$work/home
mkdir "$home"
out=$(cd / && HOME=$home "$bin/quarne-station" --scale 2 "two words") || fail "the first start exits $?"
[ "$out" = "folder=$home/quarne
arg=--scale
arg=2
arg=two words" ] || fail "the first start ran: $out"
for file in QNC.CFG sauve; do
  [ -f "$home/quarne/$file" ] && [ ! -s "$home/quarne/$file" ] || fail "the first start made no empty ~/quarne/$file"
done

# A station that has counted: its files are kept as they are; a missing one is made.
printf 'COM1\r\n' >"$home/quarne/QNC.CFG"
rm "$home/quarne/sauve"
(cd / && HOME=$home "$bin/quarne-station" >/dev/null) || fail "the second start exits $?"
[ "$(cat "$home/quarne/QNC.CFG")" = $'COM1\r' ] || fail "QNC.CFG was overwritten"
[ -f "$home/quarne/sauve" ] && [ ! -s "$home/quarne/sauve" ] || fail "the missing sauve was not made"
printf '22122026\r\n' >"$home/quarne/sauve"
(cd / && HOME=$home "$bin/quarne-station" >/dev/null) || fail "the third start exits $?"
[ "$(cat "$home/quarne/sauve")" = $'22122026\r' ] || fail "sauve was overwritten"

# Started by a relative path from elsewhere, it still finds the quarne beside it.
out=$(cd "$work" && HOME=$home ./bin/quarne-station) || fail "the start by a relative path exits $?"
[ "$out" = "folder=$home/quarne" ] || fail "the start by a relative path ran: $out"

status=0
(cd / && HOME=$home STANDIN_STATUS=69 "$bin/quarne-station" >/dev/null) || status=$?
[ "$status" -eq 69 ] || fail "quarne's exit status 69 came back as $status"

# Without HOME there is no station folder to make: it stops, making nothing where it is.
mkdir "$work/elsewhere"
status=0
(cd "$work/elsewhere" && env -u HOME "$bin/quarne-station" >/dev/null 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "without HOME it started quarne"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "without HOME it made $(ls -A "$work/elsewhere")"

echo "launcher_test: passed"
