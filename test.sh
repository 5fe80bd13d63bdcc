#!/usr/bin/env bash
# Installs what the build needs, builds the test configuration (C++ under
# AddressSanitizer and UndefinedBehaviorSanitizer, the Java classes, the
# benchmarks and, with clang, the libFuzzer targets) and runs every test
# through ctest; with clang, the tests that start threads run once more under
# ThreadSanitizer. Ends with the time of each phase and the compiler cache's
# hit rate.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/build-env.sh
trap 'print_phase_summary ./test.sh' EXIT
phase "install dependencies" scripts/install-deps.sh
jobs=$(nproc)

fuzz_args=()
if command -v clang++-14 >/dev/null 2>&1; then
  phase "configure fuzz" cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DORV_FUZZ=ON >/dev/null
  phase "build fuzz" cmake --build build/fuzz --target fuzzers -j "$jobs"
  fuzz_args=(-DORV_FUZZ_BIN_DIR="$PWD/build/fuzz/fuzzers")
fi

phase "configure test" cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORV_SANITIZE=ON "${fuzz_args[@]}" >/dev/null
phase "build test" cmake --build build/test -j "$jobs"
phase "ctest test" ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 900

# The tests that start threads, again under ThreadSanitizer (clang).
if command -v clang++-14 >/dev/null 2>&1; then
  phase "configure tsan" cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DORV_TSAN=ON \
    -DORV_HOST_RUNTIME_TESTS=OFF >/dev/null
  phase "build tsan" cmake --build build/tsan --target orv_thread_tests -j "$jobs"
  phase "ctest tsan" ctest --test-dir build/tsan -j "$jobs" --output-on-failure --timeout 900
fi
