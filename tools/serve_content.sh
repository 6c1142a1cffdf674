#!/usr/bin/env bash
# The demo content server: nginx, bound to 127.0.0.1 only, serving a
# generated content tree as a content-delivery host does (Range requests,
# ETag and Last-Modified on every file).
#
#   tools/serve_content.sh start CONTENT_DIR PORT   in the background; returns once the port answers
#   tools/serve_content.sh stop  CONTENT_DIR PORT
#   tools/serve_content.sh run   CONTENT_DIR PORT   in the foreground until it is sent SIGTERM (tests)
#
# Its configuration, pid, logs and temporary folders live in a folder of
# their own beside the content folder (CONTENT_DIR-server-PORT), never in
# it, so they are never served and nginx needs no root. The transfer log
# (access.log there) has one line per request with its Range and If-Range.
set -euo pipefail

action=${1:?start, stop or run}
dir=${2:?content folder}
port=${3:?port}
case "$port" in
  '' | *[!0-9]*) echo "serve_content: the port must be a number: $port" >&2; exit 2 ;;
esac
parent="$(cd "$(dirname "$dir")" && pwd)"
name="$(basename "$dir")"
home="$parent/$name-server-$port"
conf="$home/nginx.conf"
pidfile="$home/nginx.pid"

nginx_bin="$(command -v nginx || echo /usr/sbin/nginx)"
if [ ! -x "$nginx_bin" ] && [ "$action" != stop ]; then
  echo "serve_content: nginx is not installed (Debian's nginx-light; scripts/install-deps.sh)" >&2
  exit 1
fi

answers() {
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null
}

ours() {  # the pid in the file is alive and is our nginx
  [ -f "$pidfile" ] || return 1
  local pid
  pid="$(cat "$pidfile")"
  [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q "nginx"
}

write_config() {
  local root daemon
  root="$(cd "$dir" && pwd)"
  daemon=$1
  mkdir -p "$home/temp"
  cat >"$conf" <<EOF
# Written by tools/serve_content.sh; made again at every start.
daemon $daemon;
worker_processes 1;
pid $pidfile;
error_log $home/error.log warn;
events { worker_connections 64; }
http {
    types {
        application/zip zip;
        video/mp4 m4v mp4;
        image/jpeg jpg jpeg;
        image/png png;
        image/svg+xml svg;
        audio/mpeg mp3;
        application/json json;
        text/html html;
        text/plain txt;
    }
    default_type application/octet-stream;
    log_format transfer '\$remote_addr [\$time_local] "\$request" \$status \$body_bytes_sent '
                        'range="\$http_range" if_range="\$http_if_range"';
    access_log $home/access.log transfer;
    client_body_temp_path $home/temp/body;
    proxy_temp_path $home/temp/proxy;
    fastcgi_temp_path $home/temp/fastcgi;
    uwsgi_temp_path $home/temp/uwsgi;
    scgi_temp_path $home/temp/scgi;
    sendfile on;
    etag on;
    server_tokens off;
    server {
        listen 127.0.0.1:$port;
        root $root;
        location / {
            autoindex off;
        }
    }
}
EOF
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
    write_config on
    if ! "$nginx_bin" -p "$home" -c "$conf" -e "$home/error.log" 2>>"$home/error.log"; then
      echo "serve_content: nginx did not start:" >&2
      cat "$home/error.log" >&2
      exit 1
    fi
    for _ in $(seq 1 100); do
      if answers; then
        echo "content server on http://127.0.0.1:$port/ serving $dir (nginx, pid $(cat "$pidfile" 2>/dev/null))"
        exit 0
      fi
      sleep 0.1
    done
    echo "serve_content: the server did not answer on port $port within 10 s" >&2
    exit 1
    ;;
  run)
    if [ ! -d "$dir" ]; then
      echo "serve_content: no content at $dir" >&2
      exit 1
    fi
    write_config off
    exec "$nginx_bin" -p "$home" -c "$conf" -e "$home/error.log"
    ;;
  stop)
    if ours; then
      pid="$(cat "$pidfile")"
      kill -TERM "$pid" 2>/dev/null || true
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
    echo "usage: $0 start|stop|run CONTENT_DIR PORT" >&2
    exit 2
    ;;
esac
