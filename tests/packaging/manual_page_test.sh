#!/usr/bin/env bash
# The manual page: mandoc's lint, groff's and man's warnings all silent; its version the
# project's; the options of --help, of the README's table and of the page one list; every
# COM source and its keys as --help lists them in the page and the README, and as the
# program refuses them; every file the README says the station keeps and every run-time
# error code documented.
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

# The options, each as its label is written ("--scale N", "-h, --help"): --help's, the
# README's table's and the page's OPTIONS labels are the same list.
help=$("$quarne" --help)
help_labels=$(grep -E '^  -' <<<"$help" | sed 's/^  //; s/  .*//' | sort)
# A README cell, its escaped \| kept from the split into cells.
cell() { sed 's/\\|/\x01/g' | cut -d '|' -f "$1" | sed 's/\x01/|/g; s/^ *//; s/ *$//'; }
readme_labels=$(sed -n '/^### Options/,/^#/p' "$source_dir/README.md" | grep '^| `-' | cell 2 | tr -d '`' | sort)
page_labels=$(awk '/^[A-Z]/ { inside = ($0 == "OPTIONS"); next } inside' "$work/page.txt" |
              grep -E '^ {7}-' | sed 's/^ *//; s/  .*//' | sort)
[ "$(wc -l <<<"$help_labels")" -ge 15 ] || fail "the options of --help did not read: $help_labels"
compare_labels() {  # NAME LABELS
  local only
  only=$(comm -23 <(echo "$help_labels") <(echo "$2") | tr '\n' ';')
  [ -z "$only" ] || missing+=("in --help, not in $1: $only")
  only=$(comm -13 <(echo "$help_labels") <(echo "$2") | tr '\n' ';')
  [ -z "$only" ] || missing+=("in $1, not in --help: $only")
}
compare_labels "the README's options" "$readme_labels"
compare_labels "the page's OPTIONS" "$page_labels"

# The sources as --help lists them, made from the factory's table: each kind is a label
# of the page's SOURCES and a row of the README's table of sources, and each of its keys
# is in the SOURCES section. The keys --help shows are the ones an unknown key's refusal
# lists.
sources=$(section SOURCES)
forms=$(sed -n '/^Sources of --com/,/^$/p' <<<"$help" | grep -E '^  [^ ]' | sed 's/^  //; s/ .*//')
for kind in sdr iq wav audio sim io msr; do
  grep -qE "^$kind([:[]|$)" <<<"$forms" || fail "--help does not list the source $kind: $forms"
done
source_labels=$(grep -oE '^\.B[IR]? [a-z]+:?' <<<"$labels")
readme_sources=$(sed -n '/^What a COM port can be/,/^$/p; /^| SOURCE/,/^$/p' "$source_dir/README.md" |
                 grep '^| `' | cell 2)
while read -r form; do
  kind=$(sed -E 's/[:[].*//' <<<"$form")
  [ "$kind" = /dev/... ] && continue  # a device path, the page's and README's first rows
  colon=$(grep -qE "^$kind:" <<<"$form" && echo : || true)
  grep -qE -- "(^|[ .])$kind$colon\$" <<<"$source_labels" || missing+=("source $kind$colon (SOURCES)")
  grep -qF -- "\`$form\`" <<<"$readme_sources" || missing+=("source $form (the README's sources)")
  shown=$( (grep -oE '[a-z-]+=|[[,]loop' <<<"${form#*[:[]}" || true) | tr -d '[,' | sort -u)
  for word in $shown; do
    grep -qF -- "$word" <<<"$sources" || missing+=("key $word of $kind (SOURCES)")
  done
  [ -n "$shown" ] || continue
  file=$(grep -qE "^$kind:FILE" <<<"$form" && echo x, || true)
  refused=$("$quarne" --headless --com "1=$kind:${file}unknown-key=1" 2>&1 || true)
  keys=$(sed -n 's/.*unknown key "unknown-key" (\(.*\)).*$/\1/p' <<<"$refused")
  listed=$(tr ',' '\n' <<<"$keys" | sed 's/^ *//; s/=.*/=/' | sort -u)
  [ "$listed" = "$shown" ] || fail "--com 1=$kind: refuses an unknown key listing ${keys:-nothing} ($refused), --help shows $form"
done <<<"$forms"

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

[ ${#missing[@]} -eq 0 ] || fail "the manual page or the README is out of step with the program: ${missing[*]}"
echo "manual_page_test: passed"
