#!/usr/bin/env bash
# Every test: the full build, then the core under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
build=${1:-build}
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

ctest --test-dir "$build" --output-on-failure -j "$jobs"

echo "== core under AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_GUI=OFF -DVELMORA_PLATFORM=OFF \
  -DVELMORA_BENCH=OFF -DVELMORA_SANITIZE=address,undefined >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -L core
