#!/usr/bin/env bash
# Runs every benchmark program of the build; the big recording is made once under /tmp.
set -euo pipefail
build=${1:-build}
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
done
