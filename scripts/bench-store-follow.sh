#!/bin/sh
# The processor time of an idle shown window over SECONDS, following the
# database file (a check every second) against not following it: both sides
# pinned to one CPU, interleaved over ROUNDS, each a fresh process on a fresh
# data folder. Prints each round, then min / median / max of the ratio on/off
# and of the check's share of one core.
#   scripts/bench-store-follow.sh [BUILD_DIR] [SECONDS] [ROUNDS]
set -eu
build=${1:-build}
seconds=${2:-60}
rounds=${3:-3}
bench="$build/app/pemvik_app_bench_StoreFollowBench"
[ -x "$bench" ] || { echo "build $bench first (PEMVIK_BENCH=ON)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
results="$work/results"
: >"$results"
i=0
while [ "$i" -lt "$rounds" ]; do
    for side in on off; do
        dir="$work/$side$i"
        mkdir -p "$dir/data" "$dir/cache" "$dir/config" "$dir/runtime"
        chmod 700 "$dir/runtime"
        XDG_DATA_HOME="$dir/data" XDG_CACHE_HOME="$dir/cache" XDG_CONFIG_HOME="$dir/config" \
            XDG_RUNTIME_DIR="$dir/runtime" taskset -c 1 "$bench" "$side" "$seconds" 2>/dev/null |
            tee -a "$results"
    done
    i=$((i + 1))
done
python3 - "$results" "$seconds" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1]) if l.strip()]
seconds = float(sys.argv[2])
on = [float(v) for k, v in rows if k == "on"]
off = [float(v) for k, v in rows if k == "off"]
ratio = [a / b if b else float("inf") for a, b in zip(on, off)]
share = [100.0 * (a - b) / (seconds * 1000.0) for a, b in zip(on, off)]
on_share = [100.0 * a / (seconds * 1000.0) for a in on]
fmt = lambda xs: "min %.3f / median %.3f / max %.3f" % (min(xs), statistics.median(xs), max(xs))
print("ratio on/off:            ", fmt(ratio))
print("window following, % core:", fmt(on_share))
print("check's share, % core:   ", fmt(share))
PY
