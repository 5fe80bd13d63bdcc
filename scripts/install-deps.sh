#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: runs
# apt-get only for packages that are missing, and `apt-get update` only then.
set -euo pipefail

packages=(
  cmake ninja-build g++ python3 binutils ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev liblzma-dev libicu-dev icu-devtools libeigen3-dev libglu1-mesa-dev
  libboost-dev libglm-dev libsimde-dev libssl-dev liblz4-dev libpcre2-dev
  libopenblas-dev libdnnl-dev  # peers of the benchmarks only
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  openjdk-17-jdk-headless junit4
  clang-14 libfuzzer-14-dev libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
