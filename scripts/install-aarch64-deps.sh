#!/usr/bin/env bash
# Installs the aarch64 cross compiler, qemu-user and the arm64 libraries the
# C++ tests link (Debian multiarch). Idempotent.
set -euo pipefail

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

host_packages=(g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user)
target_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev liblzma-dev libicu-dev
  libegl-dev libgles-dev libglu1-mesa-dev libboost-dev
)
packages=("${host_packages[@]}")
for p in "${target_packages[@]}"; do packages+=("$p:arm64"); done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    "${sudo_cmd[@]}" dpkg --add-architecture arm64
  fi
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
