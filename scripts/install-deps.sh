#!/usr/bin/env bash
# Installs, from Debian's archive, the packages QUARNE builds and tests with that
# are not on this machine yet. Run as root, or with sudo available.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev zlib1g-dev libjpeg62-turbo-dev libcurl4-openssl-dev
  # The status page's server (libmicrohttpd: one thread for every client, however slow);
  # cpp-httplib stays as the tests' and benchmarks' client.
  libsystemd-dev libmicrohttpd-dev libcpp-httplib-dev
  # The MQTT output's client.
  libmosquitto-dev
  # The SDR receiver: devices through SoapySDR, the filters and oscillators of liquid-dsp,
  # the SIMD dot products of VOLK, and the JSON of SigMF recordings' metadata.
  libsoapysdr-dev libliquid-dev libvolk2-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  console-data console-setup-linux
  # The icon's PNG sizes, rendered from its SVG at build time; the .deb's dependencies,
  # which dpkg-shlibdeps reads from the programs that file finds.
  librsvg2-bin dpkg-dev file
)
if [ "${1:-}" = "--tests" ]; then
  # The real-window tests: a virtual display, a robot for keys and clicks, screenshots.
  packages+=(xvfb xauth xdotool imagemagick libx11-dev)
  # The fuzz targets of the file readers (scripts/fuzz.sh): clang with libFuzzer and the sanitizers,
  # and llvm's symbolizer, without which LeakSanitizer cannot name a function and so cannot
  # match the suppressions (scripts/leak-suppressions.txt).
  packages+=(clang libclang-rt-14-dev llvm)
  # The upload tests: a real FTP server on 127.0.0.1 (run with /usr/bin/python3); the MQTT
  # output's: a real broker on 127.0.0.1, its clients and its password tool.
  packages+=(python3-pyftpdlib mosquitto mosquitto-clients)
  # The status page's test: a real browser, headless.
  packages+=(chromium)
  # The installed files and the .deb checked as Debian checks them.
  packages+=(lintian mandoc groff-base man-db desktop-file-utils systemd)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
