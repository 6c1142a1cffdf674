#!/usr/bin/env bash
# `make stress`: random input against the real program for a while.
#   scripts/stress.sh BUILD_DIR SANITIZE MINUTES FIRST_SEED PORT JOBS
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1 sanitize=$2 minutes=$3 seed=$4 port=$5 jobs=$6
flags=()
if [ "$sanitize" = 1 ]; then
    source scripts/sanitize-env.sh
    flags=(-DPOMTIK_SANITIZE=ON -DPOMTIK_BENCH=OFF)
fi
cmake -S . -B "$dir" -DPOMTIK_CONTENT_PORT="$port" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" --target pomtik pomtik_stress
exec "$dir/pomtik-stress" --program "$dir/pomtik" --minutes "$minutes" --first-seed "$seed" \
    --work "$dir/stress"
