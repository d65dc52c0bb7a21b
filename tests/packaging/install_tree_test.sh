#!/usr/bin/env bash
# `cmake --install` into a fresh prefix: exactly the expected files, the programs run
# from there, the unit starts the program there, the exit screen names the README
# there, the program finds the SDR plug-in there, the compressed pages and changelog are those of the tree, the icons have
# their sizes, the desktop entry starts a program the install has and shows its icon.
# Usage: install_tree_test.sh PATH_TO_QUARNE BUILD_DIR SOURCE_DIR VERSION
. "$(dirname "$0")/common.sh"
need_tools cmake gzip file desktop-file-validate dpkg-parsechangelog

prefix=$work/prefix
install_tree "$prefix"

diff -u <(expected_install_files) <(files_under "$prefix") >"$work/list.diff" ||
  { cat "$work/list.diff" >&2; fail "the install's files differ from the expected list (- expected, + installed)"; }

for program in quarne quarne-station; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done

exec_start=$(sed -n 's/^ExecStart=//p' "$prefix/lib/systemd/system/quarne@.service")
[ "$exec_start" = "$prefix/bin/quarne --service" ] || fail "installed in $prefix, the unit starts \"$exec_start\""

installed_version=$("$prefix/bin/quarne" --version) || fail "the installed quarne --version exits $?"
[[ $installed_version =~ ^quarne\ ${version//./\\.}\ \(commit\ [^\ \(\)]+\)$ ]] ||
  fail "the installed quarne --version says \"$installed_version\", not quarne $version (commit ...)"
[ "$installed_version" = "$("$quarne" --version)" ] || fail "the installed quarne is not the one built"
help=$("$prefix/bin/quarne" --help) || fail "the installed quarne --help exits $?"
grep -q -- "--version" <<<"$help" || fail "--help does not list --version"

# The installed program's exit screen names the README of its install.
station=$work/station
mkdir "$station"
: >"$station/QNC.CFG"
: >"$station/sauve"
echo "0.1 close" >"$station/script.txt"
farewell=$(cd "$station" && "$prefix/bin/quarne" --headless --script script.txt) || fail "the installed quarne's run exits $?"
grep -qxF "    Help: $prefix/share/doc/quarne/README.md" <<<"$farewell" ||
  fail "the installed quarne's exit screen does not name its README: $farewell"

# The installed program finds the installed SDR plug-in: an IQ replay runs.
head -c 500000 /dev/zero | tr '\0' '\200' >"$station/quiet.cu8"
(cd "$station" && "$prefix/bin/quarne" --headless --script script.txt --com 1=iq:quiet.cu8,rate=250000,freq=143049000) \
  >/dev/null 2>"$work/iq.err" || fail "the installed quarne's IQ replay exits $?: $(cat "$work/iq.err")"
grep -qi "plug-in" "$work/iq.err" && fail "the installed quarne's IQ replay says: $(cat "$work/iq.err")"

# The launcher as the menu starts it: a station folder made under HOME.
home=$work/home
mkdir "$home"
launched=$(cd / && HOME=$home "$prefix/bin/quarne-station" --version) || fail "quarne-station --version exits $?"
[ "$launched" = "$installed_version" ] || fail "quarne-station did not run the installed quarne: \"$launched\""
for file in QNC.CFG sauve; do
  [ -f "$home/quarne/$file" ] && [ ! -s "$home/quarne/$file" ] || fail "quarne-station made no empty ~/quarne/$file"
done

man1=$prefix/share/man/man1
gzip -t "$man1/quarne.1.gz" || fail "quarne.1.gz is not gzip"
cmp -s <(gzip -dc "$man1/quarne.1.gz") "$source_dir/docs/quarne.1" || fail "quarne.1.gz is not docs/quarne.1"
[ "$(readlink "$man1/quarne-station.1.gz")" = quarne.1.gz ] || fail "quarne-station.1.gz is not a link to quarne.1.gz"

doc=$prefix/share/doc/quarne
cmp -s "$doc/README.md" "$source_dir/README.md" || fail "the installed README is not the tree's"
gzip -dc "$doc/changelog.gz" >"$work/changelog"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "$changelog_version" = "$version" ] ||
  fail "the changelog's latest entry is $changelog_version, not the project's version $version: add an entry to packaging/changelog"
head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in Debian's machine-readable format"

icons=$prefix/share/icons/hicolor
for size in 48 128; do
  file -b "$icons/${size}x$size/apps/quarne.png" | grep -q "^PNG image data, $size x $size," ||
    fail "the ${size}x$size icon is $(file -b "$icons/${size}x$size/apps/quarne.png")"
done
file -b "$icons/scalable/apps/quarne.svg" | grep -q "SVG" || fail "the scalable icon is not SVG"

desktop=$prefix/share/applications/quarne.desktop
out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$prefix/bin/$exec_program" ] || fail "the desktop entry runs $exec_program, which the install has not in bin/"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$icons/scalable/apps/$icon.svg" ] || fail "the desktop entry's icon $icon is not installed"
grep -qx 'Terminal=false' "$desktop" || fail "the desktop entry opens a terminal"

echo "install_tree_test: passed"
