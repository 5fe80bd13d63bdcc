# Sourced by the build and test scripts. Points the compiler cache at a
# directory in the user's home and makes its keys independent of the folder
# the tree was cloned into, so a fresh clone reuses what an earlier build of
# the same sources compiled. Also keeps the time of each phase of a run.
# Whatever the working directory, its log goes to the tree's build/.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]:-$0}")/.." && pwd)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="$repo_root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-40G}"

# Every compilation of this run appends its outcome here: the hit rate it
# gives is this run's own, whatever else shares the cache.
mkdir -p "$repo_root/build"
export CCACHE_STATSLOG="$repo_root/build/ccache-stats-$$.log"
: > "$CCACHE_STATSLOG"

phase_names=()
phase_seconds=()
run_started=$SECONDS

# phase NAME COMMAND...: runs COMMAND and records how long it took, also
# when it fails (the failure then ends the script as usual).
phase() {
  local name=$1; shift
  local start=$SECONDS rc=0
  "$@" || rc=$?
  phase_names+=("$name")
  phase_seconds+=($((SECONDS - start)))
  if [ "$rc" -ne 0 ]; then phase_names[-1]+=" (failed: $rc)"; fi
  return "$rc"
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
  if [ -s "$CCACHE_STATSLOG" ]; then
    awk -v dir="$CCACHE_DIR" '
      $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits++ }
      $1 == "cache_miss" { misses++ }
      END {
        total = hits + misses
        if (total > 0) printf "  compiler cache: %d of %d compilations hit (%d%%), %s\n", hits, total, 100 * hits / total, dir
      }' "$CCACHE_STATSLOG"
  else
    echo "  compiler cache: no compilations ran"
  fi
  rm -f "$CCACHE_STATSLOG"
}
