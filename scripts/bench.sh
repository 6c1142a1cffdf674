#!/usr/bin/env bash
# Runs every benchmark in the build tree. Benchmarks report; they never fail on a time.
set -uo pipefail
build_dir=${1:-build}
for b in "$build_dir"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || echo "(benchmark $(basename "$b") exited with $?)"
done
