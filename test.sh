#!/usr/bin/env bash
# Installs what the build needs, builds the test configuration (C++ under
# AddressSanitizer and UndefinedBehaviorSanitizer, the Java classes, the
# benchmarks and, with clang, the libFuzzer targets) and runs every test
# through ctest.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
jobs=$(nproc)

fuzz_args=()
if command -v clang++-14 >/dev/null 2>&1; then
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DORV_FUZZ=ON >/dev/null
  cmake --build build/fuzz --target fuzzers -j "$jobs"
  fuzz_args=(-DORV_FUZZ_BIN_DIR="$PWD/build/fuzz/fuzzers")
fi

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_SANITIZE=ON \
  "${fuzz_args[@]}" >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 900
