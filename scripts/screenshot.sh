#!/usr/bin/env bash
# Makes docs/screenshot.png: the real window under Xvfb at the size of a first start, against
# the demo listing site, after the regions and the satellite lists have loaded, a
# filter has been typed and a few stations have been ticked. Uses a throw-away
# data, config and cache folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target pemvik_screenshot

work=$(mktemp -d)
python3 tools/demosite/demosite.py --port 0 >"$work/port" </dev/null &
site=$!
cleanup() {
  kill "$site" 2>/dev/null || true
  wait "$site" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
port=""
for _ in $(seq 100); do
  port=$(head -n1 "$work/port" 2>/dev/null || true)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "The demo listing site did not start." >&2; exit 1; }

mkdir -p docs "$work/data" "$work/config" "$work/cache"
env -u QT_QPA_PLATFORM XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" PEMVIK_LISTING_HOST="127.0.0.1:$port" \
  xvfb-run -a -s "-screen 0 1024x768x24" build/app/pemvik_screenshot docs/screenshot.png
echo "Saved docs/screenshot.png"
