#!/usr/bin/env bash
# `make test-under-load`: the whole suite while every CPU is kept busy by
# another program, with ctest running twice as many tests at once as there
# are cores; three rounds in a row must pass, on the plain build and then on
# the sanitizer build. A test that only passes on a quiet machine fails here.
#   scripts/test-under-load.sh BUILD_DIR SANITIZE_DIR PORT ROUNDS
set -euo pipefail
cd "$(dirname "$0")/.."
plain=$1 sanitized=$2 port=$3 rounds=${4:-3}
cores=$(nproc)

if ! command -v stress-ng >/dev/null; then
    echo "test-under-load: stress-ng is missing (scripts/install-deps.sh installs it)" >&2
    exit 2
fi

stress-ng --cpu "$cores" --timeout 0 --quiet &
load=$!
trap 'kill "$load" 2>/dev/null || true; wait "$load" 2>/dev/null || true' EXIT

status=0
for round in $(seq 1 "$rounds"); do
    echo "== round $round of $rounds: plain build, $cores cores busy, ctest -j $((2 * cores))"
    (cd "$plain" && ctest --output-on-failure -j $((2 * cores)) --timeout 1800) || status=1
done
for round in $(seq 1 "$rounds"); do
    echo "== round $round of $rounds: sanitizer build, $cores cores busy"
    ./scripts/sanitize.sh "$sanitized" "$plain" "$port" $((2 * cores)) $((2 * cores)) || status=1
done
exit $status
