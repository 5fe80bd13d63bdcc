#!/usr/bin/env bash
# Builds the benchmarks in Release, runs every benchmark binary and ends with
# the ratio table (bench/ratio_table.py, pairs in bench/baselines.tsv). Each
# binary writes Google Benchmark JSON to bench-results/NAME.json.
#   BENCH_REPETITIONS=N   repetitions per benchmark (default 5); the table
#                         reads their medians
#   BENCH_MIN_TIME=S      least seconds per repetition (default 0.05, which
#                         keeps the whole run within minutes; benchmarks that
#                         set their own minimum keep it)
#   BENCH_ONLY="a b"      run only these binaries (names in build/bench/bench)
# Extra arguments go to every benchmark binary (for example
# --benchmark_filter=Hash).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/build-env.sh
trap 'print_phase_summary ./bench.sh' EXIT
phase "install dependencies" scripts/install-deps.sh
phase "configure" cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_TESTS=OFF \
  -DORV_BENCH=ON >/dev/null
phase "build" cmake --build build/bench -j"${BENCH_JOBS:-4}"
mkdir -p bench-results
repetitions=${BENCH_REPETITIONS:-5}
min_time=${BENCH_MIN_TIME:-0.05}
only=" ${BENCH_ONLY:-} "

failed=()
ran=()
durations=()
run_benchmarks() {
  local b name start tmp
  for b in build/bench/bench/*; do
    # The directory also holds CMake's own folders: run regular executables only.
    [ -f "$b" ] && [ -x "$b" ] || continue
    name=$(basename "$b")
    if [ "$only" != "  " ] && [[ "$only" != *" $name "* ]]; then continue; fi
    echo "== $name"
    ran+=("$name")
    # A binary that dies must not leave an older run's results to the table.
    rm -f "bench-results/$name.json"
    start=$SECONDS
    # Fixtures live as long as their process and are never destroyed, so
    # what they write goes to a directory of this binary's, removed after it.
    tmp="build/bench/tmp/$name"
    rm -rf "$tmp" && mkdir -p "$tmp"
    # A failing binary is reported at the end; the others still run.
    TMPDIR="$(realpath "$tmp")" "$b" --benchmark_repetitions="$repetitions" --benchmark_min_time="$min_time" \
      --benchmark_report_aggregates_only=true \
      --benchmark_out="bench-results/$name.json" --benchmark_out_format=json "$@" ||
      failed+=("$name")
    rm -rf "$tmp"
    durations+=("$((SECONDS - start)) $name")
  done
}
phase "run benchmarks" run_benchmarks "$@"
echo "== slowest binaries (seconds)"
printf '%s\n' "${durations[@]}" | sort -rn | sed -n '1,10s/^/  /p'
# Only this run's results: bench-results may hold older ones of other binaries.
phase "ratio table" python3 bench/ratio_table.py bench/baselines.tsv bench-results "${ran[@]}"
if [ "${#failed[@]}" -gt 0 ]; then
  echo "== failed: ${failed[*]}"
  exit 1
fi
