# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for arm64 on a Debian machine of another architecture, with Debian's
# multiarch: the compiler from g++-aarch64-linux-gnu, the libraries as their :arm64
# packages under /usr/lib/aarch64-linux-gnu. Used by scripts/cross-build.sh arm64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Debian's wrapper reads only the target's .pc files.
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config of the target")

# The font tool runs at build time and gtest lists the tests by running them. Where qemu is
# registered in binfmt_misc the kernel runs them as they are; otherwise through qemu, named
# as the emulator, which ctest puts before every test program too. The arm64 loader and
# libraries sit at their multiarch paths in this root, so qemu needs no -L.
if(NOT EXISTS /proc/sys/fs/binfmt_misc/qemu-aarch64)
  find_program(QUARNE_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUARNE_QEMU_AARCH64})
endif()

# Programs from the build machine; libraries, headers and packages of the target only,
# which multiarch keeps in the same root.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
