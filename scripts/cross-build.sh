#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds QUARNE for another architecture on this Debian 12 machine, with Debian's
# multiarch, into build-<arch>/, and makes its .deb there. Only arm64 so far:
#   scripts/cross-build.sh arm64            install what is missing, build, package
#   scripts/cross-build.sh arm64 --no-deps  the same without apt (the packages are there)
# Build jobs: JOBS (default 4). Runs as root or with sudo, to install the packages.
set -euo pipefail

arch=${1:-}
[ "$arch" = arm64 ] || { echo "usage: $0 arm64 [--no-deps]" >&2; exit 2; }
install_deps=1
[ "${2:-}" = "--no-deps" ] && install_deps=0
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$source_dir/build-$arch
jobs=${JOBS:-4}
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# The target's libraries beside the build machine's own; the compiler; qemu, which runs
# the font tool and gtest's test listing at build time, and the tests.
packages=(
  g++-aarch64-linux-gnu qemu-user-static dpkg-dev file lintian
  libsdl2-dev:$arch libpng-dev:$arch zlib1g-dev:$arch libjpeg62-turbo-dev:$arch
  libcurl4-openssl-dev:$arch libsystemd-dev:$arch libmicrohttpd-dev:$arch
  libcpp-httplib-dev:$arch libliquid-dev:$arch libvolk2-dev:$arch
  libgtest-dev:$arch libgmock-dev:$arch libbenchmark-dev:$arch
  # The SDR library's runtime only: its -dev package cannot sit beside the build machine's
  # (both ship the same CMake file with other contents), so its headers are unpacked apart.
  libsoapysdr0.8:$arch
  # Architecture-independent, from the native build's list.
  nlohmann-json3-dev console-data console-setup-linux librsvg2-bin cmake pkg-config
)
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
triplet=aarch64-linux-gnu
for lib in /usr/lib/$triplet/libSoapySDR.so.*.*; do
  ln -sf "$lib" "$soapy/usr/lib/$triplet/$(basename "$lib")"
done

# gcc 12 for aarch64 inlines differently and sees a std::optional as maybe unset where the
# native compiler does not: said as a warning, not an error, so that the build goes on.
cmake -S "$source_dir" -B "$build_dir" \
  -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchain-aarch64.cmake" \
  -DSoapySDR_DIR="$soapy/usr/share/cmake/SoapySDR" \
  -DQUARNE_WERROR=ON \
  -DCMAKE_CXX_FLAGS="-Wno-error=maybe-uninitialized"
cmake --build "$build_dir" -j "$jobs"
(cd "$build_dir" && cpack -G DEB)
deb=$build_dir/quarne_$(sed -n 's/^project(quarne VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")_$arch.deb
dpkg-deb -f "$deb" Package Version Architecture Depends
echo "lintian:"
lintian "$deb" && echo "lintian: no complaint"
echo "$deb"
