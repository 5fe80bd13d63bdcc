#!/usr/bin/env bash
# Cross-compiles both libraries and the C++ tests for 64-bit ARM and runs the
# tests under qemu-user. Tests that need a Java VM or a GL display, and the
# Java tests, are left out of this run (they run in ./test.sh). So are death
# tests (suites named *Death*): qemu-user adds its own line to the standard
# error of a guest that aborts, so their expected texts no longer match.
# Ends with the time of each phase and the compiler cache's hit rate.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/build-env.sh
trap 'print_phase_summary ./test-aarch64.sh' EXIT
phase "install dependencies" scripts/install-deps.sh
phase "install aarch64 dependencies" scripts/install-aarch64-deps.sh
phase "register qemu-user" scripts/register-aarch64-binfmt.sh
jobs=$(nproc)
phase "configure aarch64" cmake -S . -B build/aarch64 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake \
  -DORV_JAVA=OFF -DORV_HOST_RUNTIME_TESTS=OFF -DORV_BENCH=OFF >/dev/null
phase "build aarch64" cmake --build build/aarch64 -j "$jobs"
export GTEST_FILTER='-*Death*'
phase "ctest aarch64" ctest --test-dir build/aarch64 -j "$jobs" --output-on-failure --timeout 600
