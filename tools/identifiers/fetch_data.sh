#!/bin/sh
# Installs the pinned identifier data packages into a scratch directory outside
# the repository and prints that directory. The table generator reads them from
# there; nothing of it is ever committed.
#
#   tools/identifiers/fetch_data.sh [scratch-dir]
#   python3 tools/identifiers/gen_tables.py <scratch-dir>
set -eu

# The data of the ICU 58 era: the IANA language subtag registry of 2016-10-12
# and CLDR 30. The time-zone keyword data is first published separately with
# CLDR 43; the generator keeps only the zones the era's zone list knows.
REGISTRY=language-subtag-registry@0.3.17
CLDR_CORE=cldr-core@30.0.3
CLDR_BCP47=cldr-bcp47@43.1.0

dir=${1:-${TMPDIR:-/tmp}/identifier-data}
case "$dir" in
  "$(git rev-parse --show-toplevel 2>/dev/null || echo /nonexistent)"*)
    echo "refusing to install inside the repository: $dir" >&2; exit 1 ;;
esac
for pkg in "$REGISTRY" "$CLDR_CORE" "$CLDR_BCP47"; do
  name=${pkg%@*}
  mkdir -p "$dir/$name"
  (cd "$dir/$name" && npm install --no-save --no-package-lock --silent "$pkg" >/dev/null)
done
echo "$dir"
