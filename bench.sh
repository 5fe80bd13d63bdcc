#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all; each writes Google
# Benchmark JSON to bench-results/NAME.json. Extra arguments go to every
# benchmark binary (for example --benchmark_filter=Hash).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/build-env.sh
trap 'print_phase_summary ./bench.sh' EXIT
scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_TESTS=OFF -DORV_BENCH=ON >/dev/null
cmake --build build/bench
mkdir -p bench-results
shopt -s nullglob
for b in build/bench/bench/*; do
  [ -x "$b" ] || continue
  name=$(basename "$b")
  echo "== $name"
  "$b" --benchmark_out="bench-results/$name.json" --benchmark_out_format=json "$@"
done
