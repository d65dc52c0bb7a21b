# Shared by the tests of the installed files and the Debian package; sourced, with
# the test's arguments: PATH_TO_QUARNE BUILD_DIR SOURCE_DIR VERSION.
set -euo pipefail

test_name=$(basename "$0" .sh)
quarne=$(realpath "$1")
build=$(realpath "$2")
source_dir=$(realpath "$3")
version=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "$test_name: FAILED: $*" >&2
  exit 1
}

# ctest counts exit status 77 as skipped.
skip() {
  echo "$test_name: skipped: $*"
  exit 77
}

need_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh --tests"
  done
}

# Every file and link the station's package puts under its prefix, directories aside.
expected_files() {
  cat <<'EOF'
bin/quarne
bin/quarne-station
lib/systemd/system/quarne@.service
share/applications/quarne.desktop
share/doc/quarne/README.md
share/doc/quarne/changelog.gz
share/doc/quarne/copyright
share/doc/quarne/docs/colorgramme-simulated-month.png
share/doc/quarne/docs/main-screen.png
share/doc/quarne/docs/status-page.png
share/icons/hicolor/128x128/apps/quarne.png
share/icons/hicolor/48x48/apps/quarne.png
share/icons/hicolor/scalable/apps/quarne.svg
share/man/man1/quarne-station.1.gz
share/man/man1/quarne.1.gz
EOF
}

# The same for the SDR plug-in's package.
expected_sdr_files() {
  echo "lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/quarne/quarne-sdr.so"
  cat <<'EOF'
share/doc/quarne-sdr/changelog.gz
share/doc/quarne-sdr/copyright
EOF
}

# What `cmake --install` puts there: both.
expected_install_files() {
  { expected_files; expected_sdr_files; } | LC_ALL=C sort
}

files_under() {
  (cd "$1" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
}

# The build's install into `prefix`, as a user or a package build runs it.
install_tree() {
  local prefix=$1
  cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install into $prefix failed"; }
}

# systemd-analyze can check units here: it passes a unit that is surely right. In a
# container without systemd's folders it may not, and then says why on stdout.
systemd_analyze_works() {
  command -v systemd-analyze >/dev/null || { echo "systemd-analyze is not installed"; return 1; }
  mkdir -p "$work/canary"
  printf '[Unit]\nDescription=canary\n\n[Service]\nType=oneshot\nExecStart=/bin/true\n' \
    >"$work/canary/canary.service"
  local out
  if ! out=$(systemd-analyze verify --man=no "$work/canary/canary.service" 2>&1) || [ -n "$out" ]; then
    echo "systemd-analyze does not verify even a plain unit here: ${out:-exit status non-zero}"
    return 1
  fi
}
