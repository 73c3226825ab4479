#!/usr/bin/env bash
# Builds the program and starts it. Unless PEMVIK_LISTING_HOST names a listing
# site already, the demo listing site is started on a free loopback port and
# the program is pointed at it; closing the window stops the demo site.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target pemvik

if [ -n "${PEMVIK_LISTING_HOST:-}" ]; then
  exec build/app/pemvik "$@"
fi

portfile=$(mktemp)
python3 tools/demosite/demosite.py --port 0 >"$portfile" </dev/null &
site=$!
cleanup() {
  kill "$site" 2>/dev/null || true
  wait "$site" 2>/dev/null || true
  rm -f "$portfile"
}
trap cleanup EXIT INT TERM
port=""
for _ in $(seq 100); do
  port=$(head -n1 "$portfile" 2>/dev/null || true)
  [ -n "$port" ] && break
  kill -0 "$site" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "The demo listing site did not start." >&2
  exit 1
fi
echo "Demo listing site on 127.0.0.1:$port"
PEMVIK_LISTING_HOST="127.0.0.1:$port" build/app/pemvik "$@"
