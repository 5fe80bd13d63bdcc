# Sourced by the build and test scripts. Points the compiler cache at a
# directory in the user's home and makes its keys independent of the folder
# the tree was cloned into, so a fresh clone reuses what an earlier build of
# the same sources compiled. Also keeps the time of each phase of a run.

repo_root=$(pwd)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="$repo_root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-40G}"

phase_names=()
phase_seconds=()
run_started=$SECONDS
ccache_before=""

# phase NAME COMMAND...: runs COMMAND and records how long it took.
phase() {
  local name=$1; shift
  local start=$SECONDS
  "$@"
  phase_names+=("$name")
  phase_seconds+=($((SECONDS - start)))
}

# The cache's counters at the start, so the summary shows this run's hits.
ccache_snapshot() {
  if command -v ccache >/dev/null 2>&1; then
    ccache_before=$(ccache --print-stats 2>/dev/null || true)
  fi
}

ccache_stat() {  # ccache_stat STATS KEY
  printf '%s\n' "$1" | awk -v k="$2" '$1 == k { print $2; found = 1 } END { if (!found) print 0 }'
}

print_phase_summary() {
  local title=$1
  echo
  echo "== $title: time of each phase"
  local i
  for i in "${!phase_names[@]}"; do
    printf '  %-40s %6ss\n' "${phase_names[$i]}" "${phase_seconds[$i]}"
  done
  printf '  %-40s %6ss\n' "total" "$((SECONDS - run_started))"
  if command -v ccache >/dev/null 2>&1; then
    local now direct pre miss hits total
    now=$(ccache --print-stats 2>/dev/null || true)
    direct=$(( $(ccache_stat "$now" direct_cache_hit) - $(ccache_stat "$ccache_before" direct_cache_hit) ))
    pre=$(( $(ccache_stat "$now" preprocessed_cache_hit) - $(ccache_stat "$ccache_before" preprocessed_cache_hit) ))
    miss=$(( $(ccache_stat "$now" cache_miss) - $(ccache_stat "$ccache_before" cache_miss) ))
    hits=$((direct + pre))
    total=$((hits + miss))
    if [ "$total" -gt 0 ]; then
      printf '  compiler cache: %d of %d compilations hit (%d%%), %s\n' \
        "$hits" "$total" $((100 * hits / total)) "$CCACHE_DIR"
    else
      printf '  compiler cache: no compilations ran, %s\n' "$CCACHE_DIR"
    fi
  fi
}
