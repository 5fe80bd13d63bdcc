#!/usr/bin/env bash
# Cross-builds the crypto library and its test suites for 64-bit ARM and runs
# them under qemu on a core with the AES, PMULL and SHA2 extensions, so that
# every test runs the instruction path as well as the forced portable one. Needs
# g++-aarch64-linux-gnu, qemu-user and the GoogleTest sources.
#   arm_qemu_check.sh [WORK_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)  # libvzd-jni
work=${1:-$(mktemp -d)}
mkdir -p "$work"
cxx="aarch64-linux-gnu-g++ -std=c++17 -O1 -Wall -Wextra"
gt=/usr/src/googletest/googletest
objs=()
for f in $(cd "$here/crypto" && ls *.cc bn/*.cc cipher/*.cc digest/*.cc); do
  o="$work/$(echo "$f" | tr / _).o"
  flags=""
  case $f in *_arm.cc) flags="-march=armv8-a+crypto" ;; esac
  $cxx $flags -I"$here" -c "$here/crypto/$f" -o "$o"
  objs+=("$o")
done
$cxx -I"$gt" -I"$gt/include" -c "$gt/src/gtest-all.cc" -o "$work/gtest-all.o"
$cxx -I"$gt/include" -c "$gt/src/gtest_main.cc" -o "$work/gtest_main.o"
declare -A suites=(
  [support]="cpu_test.cc err_test.cc mem_test.cc"
  [cipher]="aes_test.cc ctr_test.cc gcm_test.cc"
  [digest]="sha256_test.cc"
  [bn]="bn_test.cc bn_mul_test.cc"
)
for s in "${!suites[@]}"; do
  srcs=()
  for t in ${suites[$s]}; do srcs+=("$here/crypto/tests/$t"); done
  $cxx -static -I"$here" -I"$gt/include" "${srcs[@]}" "${objs[@]}" "$work/gtest-all.o" \
    "$work/gtest_main.o" -o "$work/$s" -lpthread 2>/dev/null
  echo "== $s"
  qemu-aarch64 -cpu max "$work/$s" --gtest_brief=1
done
