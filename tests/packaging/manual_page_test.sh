#!/usr/bin/env bash
# The manual page: mandoc's lint, groff's and man's warnings all silent; its version the
# project's; every option of --help and of the README, every COM source and its keys as
# the program lists them, every file the README says the station keeps and every
# run-time error code documented.
# Usage: manual_page_test.sh PATH_TO_QUARNE BUILD_DIR SOURCE_DIR VERSION
. "$(dirname "$0")/common.sh"
need_tools mandoc groff man

page=$source_dir/docs/quarne.1
out=$(mandoc -T lint -W all "$page" 2>&1) || fail "mandoc -T lint: ${out:-exit status non-zero}"
[ -z "$out" ] || fail "mandoc -T lint: $out"
out=$(groff -ww -z -man "$page" 2>&1) && [ -z "$out" ] || fail "groff -ww: $out"
out=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) && [ -z "$out" ] || fail "man --warnings: $out"

grep -q "^\.TH QUARNE 1 [0-9-]* \"QUARNE ${version//./\\.}\"" "$page" ||
  fail "the page's .TH line does not say QUARNE $version: $(grep '^\.TH' "$page")"

# The page as read, overstrikes aside; a section's text on one line, spaces squeezed.
mandoc -T ascii -O width=200 "$page" | sed 's/.\x08//g' >"$work/page.txt"
section() { awk -v name="$1" '/^[A-Z]/ { inside = ($0 == name); next } inside' "$work/page.txt" | tr -s ' \n' ' '; }
# The words of the labels of the page's tagged paragraphs, as written (\- as -).
labels=$(awk '/^\.TP/ { getline; print }' "$page" | sed 's/\\-/-/g')

missing=()
options=$(grep -oE -- '(^|[ "])--?[a-z][a-z-]*' <<<"$labels" | tr -d ' "')
documented_option() { grep -qxF -- "$1" <<<"$options"; }
for option in $("$quarne" --help | grep -oE '^  (-h, )?--[a-z-]+' | sed 's/^  //; s/, / /'); do
  documented_option "$option" || missing+=("option $option (--help)")
done
for option in $(sed -n 's/^| `\(--[a-z-]*\).*/\1/p' "$source_dir/README.md"); do
  documented_option "$option" || missing+=("option $option (README)")
done

# The kinds of source as the program names them when a source is missing, and each
# kind's keys as it lists them for an unknown one.
sources=$(section SOURCES)
forms=$("$quarne" --headless --com 1= 2>&1 || true)
for form in io sim audio wav: msr:; do
  grep -qF -- "$form" <<<"$forms" || fail "the program no longer names the source $form: $forms"
  grep -qE -- "(^|[ .])$form" <<<"$(grep -oE '^\.B[IR]? [a-z]+:?' <<<"$labels")" || missing+=("source $form")
done
for source in sim:unknown-key=1 audio:unknown-key=1 wav:x.wav,unknown-key=1; do
  listed=$("$quarne" --headless --com "1=$source" 2>&1 || true)
  keys=$(sed -n 's/.*unknown key "unknown-key" (\(.*\))$/\1/p' <<<"$listed")
  [ -n "$keys" ] || fail "no keys listed for --com 1=$source: $listed"
  for key in ${keys//,/ }; do
    [ "$key" = loop ] && word=loop || word="${key%%=*}="
    grep -qF -- "$word" <<<"$sources" || missing+=("key $word of ${source%%:*}")
  done
done

# The first column of the README's table of files; names written from "…" on are
# shorthand for the one before.
mapfile -t kept < <(sed -n '/^## The files it keeps/,/^## /p' "$source_dir/README.md" |
                    grep '^| `' | cut -d '|' -f 2 | grep -oE '`[^`]+`' | tr -d '`' | grep -v '^…')
[ ${#kept[@]} -ge 10 ] || fail "the README's table of files kept did not read: ${kept[*]}"
files=$(section FILES)
for file in "${kept[@]}"; do
  grep -qF -- "$file" <<<"$files" || missing+=("file $file")
done

exit_status=$(section "EXIT STATUS")
mapfile -t codes < <(sed -n 's/^ *[A-Za-z]* = \([0-9]*\),$/\1/p' "$source_dir/src/machine/runtime_error.h")
[ ${#codes[@]} -ge 5 ] || fail "the run-time error codes did not read from src/machine/runtime_error.h"
for code in 0 64 69 "${codes[@]}"; do
  grep -qE "(^| )$code[, ]" <<<"$exit_status" || missing+=("exit status $code")
done
for variable in TZ QUARNE_FTP_PASSWORD SDL_VIDEODRIVER; do
  grep -qE "(^| )$variable " <<<"$(section ENVIRONMENT)" || missing+=("variable $variable")
done
for signal in SIGINT SIGTERM SIGHUP; do
  grep -qF "$signal" <<<"$(section SIGNALS)" || missing+=("signal $signal")
done

[ ${#missing[@]} -eq 0 ] || fail "the manual page does not document: ${missing[*]}"
echo "manual_page_test: passed"
