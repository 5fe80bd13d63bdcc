#!/usr/bin/env bash
# Installs what the build needs and builds both libraries (Release) into
# build/release/lib: libvzd-jni.so and libquillora_native.so.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/build-env.sh
trap 'print_phase_summary ./build.sh' EXIT
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_TESTS=OFF -DORV_BENCH=OFF
cmake --build build/release --target vzd-jni quillora_native
ls -l build/release/lib/libvzd-jni.so build/release/lib/libquillora_native.so
