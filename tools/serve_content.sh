#!/usr/bin/env bash
# The demo content server: Python's http.server, bound to 127.0.0.1 only,
# serving a generated content tree.
#
#   tools/serve_content.sh start CONTENT_DIR PORT   returns once the port answers
#   tools/serve_content.sh stop  CONTENT_DIR PORT
#
# The pid and the request log live beside the content folder, not in it, so
# they are never served.
set -euo pipefail

action=${1:?start or stop}
dir=${2:?content folder}
port=${3:?port}
case "$port" in
  '' | *[!0-9]*) echo "serve_content: the port must be a number: $port" >&2; exit 2 ;;
esac
parent="$(cd "$(dirname "$dir")" && pwd)"
name="$(basename "$dir")"
pidfile="$parent/$name-server-$port.pid"
logfile="$parent/$name-server-$port.log"

answers() {
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null
}

ours() {  # the pid in the file is alive and is our server
  [ -f "$pidfile" ] || return 1
  local pid
  pid="$(cat "$pidfile")"
  [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q "http.server $port"
}

case "$action" in
  start)
    if [ ! -d "$dir" ]; then
      echo "serve_content: no content at $dir: run 'make content' first" >&2
      exit 1
    fi
    if ours && answers; then
      echo "content server already running on http://127.0.0.1:$port/ (pid $(cat "$pidfile"))"
      exit 0
    fi
    rm -f "$pidfile"
    if answers; then
      echo "serve_content: port $port is taken by another program; choose another with PORT=..." >&2
      exit 1
    fi
    root="$(cd "$dir" && pwd)"
    setsid python3 -m http.server "$port" --bind 127.0.0.1 --directory "$root" >"$logfile" 2>&1 </dev/null &
    pid=$!
    echo "$pid" >"$pidfile"
    for _ in $(seq 1 100); do
      if answers; then
        echo "content server on http://127.0.0.1:$port/ serving $root (pid $pid)"
        exit 0
      fi
      if ! kill -0 "$pid" 2>/dev/null; then
        rm -f "$pidfile"
        echo "serve_content: the server stopped at once:" >&2
        cat "$logfile" >&2
        exit 1
      fi
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    rm -f "$pidfile"
    echo "serve_content: the server did not answer on port $port within 10 s" >&2
    exit 1
    ;;
  stop)
    if ours; then
      pid="$(cat "$pidfile")"
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -9 "$pid" 2>/dev/null || true
      echo "content server on port $port stopped"
    fi
    rm -f "$pidfile"
    ;;
  *)
    echo "usage: $0 start|stop CONTENT_DIR PORT" >&2
    exit 2
    ;;
esac
