#!/usr/bin/env bash
# Runs a libFuzzer binary for a bounded number of inputs, starting from a copy
# of the seed corpus so that the checked-in corpus is never written to. The
# binary's dictionary, BINARY.dict beside it, is used when there is one.
#   run_fuzzer.sh BINARY WORK_DIR RUNS [SEED_DIR] [more libFuzzer flags...]
set -euo pipefail
bin=$1 work=$2 runs=$3 seeds=${4:-}
shift $(($# < 4 ? $# : 4))
flags=("$@")
if [ -f "$bin.dict" ]; then flags=(-dict="$(realpath "$bin.dict")" "${flags[@]}"); fi
rm -rf "$work"
mkdir -p "$work/corpus"
if [ -n "$seeds" ] && [ -d "$seeds" ]; then cp -r "$seeds"/. "$work/corpus/"; fi
cd "$work"
exec "$bin" -runs="$runs" -max_total_time=120 -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 "${flags[@]}" corpus
