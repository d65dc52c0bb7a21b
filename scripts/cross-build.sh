#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds QUARNE for another architecture on this Debian 12 machine, with Debian's
# multiarch, into build-<arch>/, runs its tests under qemu-user and makes its .deb there.
# Only arm64 so far:
#   scripts/cross-build.sh arm64            install what is missing, build everything, run
#                                           every test under qemu, package, lintian
#   scripts/cross-build.sh arm64 --program  the program alone (what the determinism check
#                                           needs): no tests, no package
# --no-deps skips apt (the packages are there); --no-tests builds and packages without
# running the tests; --no-soak leaves out the month-long soak (a quarter of an hour
# under qemu, beside the other tests).
# Build jobs: JOBS (default 4), test jobs: TEST_JOBS (default JOBS); BUILD_DIR another
# build folder than build-<arch>.
# Runs as root or with sudo, to install the packages.
set -euo pipefail

arch=${1:-}
usage="usage: $0 arm64 [--program] [--no-tests] [--no-soak] [--no-deps]"
[ "$arch" = arm64 ] || { echo "$usage" >&2; exit 2; }
shift
install_deps=1 program_only=0 run_tests=1 soak=1
for option in "$@"; do
  case $option in
    --no-deps) install_deps=0 ;;
    --program) program_only=1 run_tests=0 ;;
    --no-tests) run_tests=0 ;;
    --no-soak) soak=0 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(realpath -m "${BUILD_DIR:-$source_dir/build-$arch}")
jobs=${JOBS:-4}
test_jobs=${TEST_JOBS:-$jobs}
triplet=aarch64-linux-gnu
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# The target's compilers and libraries beside the build machine's own; qemu, which runs
# the font tool and gtest's test listing at build time, and the tests.
packages=(
  crossbuild-essential-$arch qemu-user-static dpkg-dev file
  libsdl2-dev:$arch libpng-dev:$arch zlib1g-dev:$arch libjpeg62-turbo-dev:$arch
  libcurl4-openssl-dev:$arch libsystemd-dev:$arch libmicrohttpd-dev:$arch
  libcpp-httplib-dev:$arch libmosquitto-dev:$arch libliquid-dev:$arch libvolk2-dev:$arch
  # find_package(GTest) and find_package(benchmark) stand outside any option.
  libgtest-dev:$arch libgmock-dev:$arch libbenchmark-dev:$arch
  # The SDR library's runtime only: its -dev package cannot sit beside the build machine's
  # (both ship the same CMake file with other contents), so its headers are unpacked apart.
  libsoapysdr0.8:$arch
  # Architecture-independent, from the native build's list.
  nlohmann-json3-dev console-data console-setup-linux librsvg2-bin cmake pkg-config
)
# The package's check, and what the tests of the whole program start on this machine.
[ $program_only -eq 1 ] || packages+=(lintian python3-pyftpdlib mosquitto)
if [ $install_deps -eq 1 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    $sudo dpkg --add-architecture "$arch"
    $sudo apt-get update -qq
  fi
  missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
fi

# libsoapysdr-dev for the target, unpacked inside the build folder; its CMake files find
# the library beside them, so the installed runtime library is linked in there.
mkdir -p "$build_dir"
soapy=$build_dir/soapysdr-$arch
if [ ! -f "$soapy/usr/share/cmake/SoapySDR/SoapySDRConfig.cmake" ]; then
  rm -rf "$soapy" && mkdir -p "$soapy/download"
  (cd "$soapy/download" && apt-get download "libsoapysdr-dev:$arch")
  dpkg-deb -x "$soapy"/download/libsoapysdr-dev_*_"$arch".deb "$soapy"
fi
for lib in /usr/lib/$triplet/libSoapySDR.so.*.*; do
  ln -sf "$lib" "$soapy/usr/lib/$triplet/$(basename "$lib")"
done

# With qemu registered in binfmt_misc the kernel runs the target's programs itself; the
# toolchain file looks, and otherwise names qemu as the emulator of every build-time run
# and every test.
if [ -e /proc/sys/fs/binfmt_misc/qemu-aarch64 ] && grep -qx enabled /proc/sys/fs/binfmt_misc/qemu-aarch64; then
  echo "qemu-aarch64 is registered in binfmt_misc: the target's programs run as they are"
else
  echo "no binfmt_misc entry for aarch64: the target's programs run as qemu-aarch64-static PROGRAM"
fi
cmake -S "$source_dir" -B "$build_dir" \
  -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchains/$triplet.cmake" \
  -DSoapySDR_DIR="$soapy/usr/share/cmake/SoapySDR" \
  -DQUARNE_WERROR=ON
if [ $program_only -eq 1 ]; then
  cmake --build "$build_dir" -j "$jobs" --target quarne quarne_sdr_plugin
  echo "$build_dir/quarne"
  exit 0
fi
cmake --build "$build_dir" -j "$jobs"

status=0
if [ $run_tests -eq 1 ]; then
  # Each test has its ctest TIMEOUT: one that hangs under the emulator fails, never waits.
  # The tests of a real window, and those that install the package and run it, are left
  # to the native build (the package is checked below).
  select=()
  if [ $soak -eq 0 ]; then
    echo "the soak (tests/soak: a virtual month, many killed runs) is left out"
    select=(-LE soak)
  fi
  ctest --test-dir "$build_dir" --output-on-failure -j "$test_jobs" "${select[@]}" || status=$?
fi

(cd "$build_dir" && cpack -G DEB)
version=$(sed -n 's/^project(quarne VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
# The station and its SDR plug-in, each labelled for the target and accepted by lintian.
for package in quarne quarne-sdr; do
  deb=$build_dir/${package}_${version}_$arch.deb
  dpkg-deb -f "$deb" Package Version Architecture Depends
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || { echo "$deb is not labelled $arch" >&2; exit 1; }
  lintian --fail-on warning "$deb" || { echo "lintian refuses $deb" >&2; status=1; }
  echo "$deb"
done
exit $status
