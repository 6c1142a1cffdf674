#!/usr/bin/env bash
# Starts the demo content server on 127.0.0.1, runs the app fetching from it,
# and stops the server however the app ends. The app is told the server's
# address at run time, so the port of this run is the one used whatever port
# the build was configured with; options after the port go to the app, and
# a --content-host among them wins.
set -euo pipefail
build_dir=${1:-build}
port=${2:-8765}
shift 2 || true
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/serve_content.sh" start "$root/$build_dir/content" "$port"
trap '"$root/tools/serve_content.sh" stop "$root/$build_dir/content" "$port"' EXIT
"$root/$build_dir/pomtik" --content-host "http://127.0.0.1:$port" "$@"
