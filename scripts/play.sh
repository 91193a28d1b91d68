#!/usr/bin/env bash
# Starts the game from a build tree (make play) with the notices service
# beside it:
#   scripts/play.sh BUILD [GAME ARGS...]   the service on a free loopback port
#       with a fresh demo database (two notices, no update offer), then
#       build/bin/viduv pointed at it; the service stops when the game exits.
#       When the service cannot start, the game starts anyway, without it.
#   scripts/play.sh BUILD --serve-only     the service alone, in the
#       foreground, on SERVE_LISTEN (127.0.0.1:8080, the game's built-in
#       address) with the same demo database; Ctrl-C stops it.
set -euo pipefail
build=${1:-build}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
service="$build/bin/viduv-service"
demo="$root/service/demo"
state=${VIDUV_SERVICE_STATE:-$build/service-demo}  # the demo database and the service's log

serve_only=0
if [ "${1:-}" = "--serve-only" ]; then serve_only=1; shift; fi

if [ "$serve_only" -eq 0 ] && [ ! -x "$build/bin/viduv" ]; then
  echo "play: $build/bin/viduv is not built (run make build)" >&2
  exit 1
fi

# A new demo database: its schema now, its notices once the address is known.
new_database() {
  mkdir -p "$state"
  rm -f "$state/demo.db" "$state/demo.db-wal" "$state/demo.db-shm"
  "$service" admin --db "$state/demo.db" list-notices >/dev/null
}

# The two demo notices; the last added heads the list.
add_notices() {
  local base=$1
  "$service" admin --db "$state/demo.db" add-notice --title "连上智能钢琴" --link "$base/device/piano" \
    --button "看看怎么连" --banner "$demo/banner_light_piano.jpg" >/dev/null
  "$service" admin --db "$state/demo.db" add-notice --title "新歌上线：欢乐颂" --link "$base/device/piano" \
    --button "去弹一弹" --banner "$demo/banner_new_song.png" >/dev/null
}

# Starts the service in the background on $1 and sets service_pid and
# service_url; false when it did not come up within five seconds.
start_service() {
  local listen=$1 log="$state/serve.log"
  : >"$log"
  "$service" serve --listen "$listen" --db "$state/demo.db" >"$log" 2>&1 &
  service_pid=$!
  for _ in $(seq 1 50); do
    service_url=$(sed -n 's/^viduv-service: listening on \(http:[^ ]*\).*/\1/p' "$log")
    [ -n "$service_url" ] && return 0
    kill -0 "$service_pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$log" >&2
  kill "$service_pid" 2>/dev/null || true
  service_pid=""
  return 1
}

if [ "$serve_only" -eq 1 ]; then
  [ -x "$service" ] || { echo "serve: $service is not built (run make build)" >&2; exit 1; }
  listen=${SERVE_LISTEN:-127.0.0.1:8080}
  new_database
  add_notices "http://$listen"
  exec "$service" serve --listen "$listen" --db "$state/demo.db"
fi

service_pid=""
service_url=""
if [ -x "$service" ] && new_database && start_service 127.0.0.1:0 && add_notices "$service_url"; then
  echo "play: notices service at $service_url"
  trap 'kill "$service_pid" 2>/dev/null || true; wait "$service_pid" 2>/dev/null || true' EXIT
  trap 'exit 143' INT TERM HUP
  "$build/bin/viduv" --api-base "$service_url" --site-base "$service_url" "$@"
else
  echo "play: the notices service did not start; the game runs without notices" >&2
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true
  exec "$build/bin/viduv" "$@"
fi
