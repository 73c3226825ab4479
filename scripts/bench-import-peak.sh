#!/bin/sh
# Peak resident memory (VmHWM) and time of an import of the largest file the
# program accepts: a stations file just under 64 MiB in the shape --export
# writes (every field), and for contrast one station padded with blanks to the
# same size. Each import runs in a fresh process on a fresh data folder.
#   scripts/bench-import-peak.sh [BUILD_DIR]
set -eu
build=${1:-build}
program="$build/app/pemvik"
[ -x "$program" ] || { echo "build $program first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import json, os, sys
work = sys.argv[1]
limit = 64 * 1024 * 1024 - 4096
head = '{"format":"pemvik-stations","version":1,"stations":['
def station(i):
    return json.dumps({"kind": "bs", "mode": 1, "region": "", "regionName": "",
                       "name": "ＢＳ放送局%07d" % i, "channel": i, "channelEx": -1,
                       "enabled": True, "pageNo": 0, "extensionIndex": 0, "extended": False,
                       "extendTime": 0, "useTvGuide": False, "useCsAnalog": False,
                       "useCsDigital": False, "useBsDigital": True, "bsAnalog": False,
                       "indexNo": 0, "genre": "総合"}, ensure_ascii=False, separators=(",", ":"))
with open(os.path.join(work, "many.json"), "w", encoding="utf-8") as f:
    size = len(head.encode()) + 3
    i = 0
    f.write(head)
    while True:
        s = ("," if i else "\n") + station(i + 1) + "\n"
        n = len(s.encode())
        if size + n > limit:
            break
        f.write(s)
        size += n
        i += 1
    f.write("]}\n")
print("many.json: %d stations, %.1f MiB" % (i, os.path.getsize(os.path.join(work, "many.json")) / 1048576))
one = head + "\n" + station(1) + "\n]}"
with open(os.path.join(work, "one.json"), "w", encoding="utf-8") as f:
    f.write(one + " " * (limit - len(one.encode())) + "\n")
PY
for file in many one; do
    mkdir -p "$work/data-$file"
    python3 - "$program" "$work/data-$file" "$work/$file.json" "$file" <<'PY'
import resource, subprocess, sys, time
program, data, path, name = sys.argv[1:]
start = time.monotonic()
run = subprocess.run([program, "--data-dir", data, "--import", path], capture_output=True, text=True)
took = time.monotonic() - start
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
print("%-5s exit %d, peak %.0f MiB, %.1f s %s" % (name, run.returncode, peak, took, run.stderr.strip()[:200]))
PY
done
