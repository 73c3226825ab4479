#!/usr/bin/env bash
# Builds the benchmark programs (when needed), runs every benchmark pinned to
# one CPU, each side of a comparison in a new process, the two sides taking
# turns over the rounds, and prints one table: for each figure the min /
# median / max over the rounds of the ratio "ours / reference" (or of a plain
# value where the aim is one), with the load average before and after.
#
#   scripts/bench.sh [--long] [--rounds N] [--cpu N] [--only WORD] [--build-dir DIR] [--no-build]
#
# The default run takes a few minutes; --long takes three times the rounds
# and gives each in-process benchmark more time. --only runs the rows whose
# name contains WORD. The start-up rows run offscreen, and under Xvfb too
# when it is installed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
args=()
make=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build="$2"; shift 2 ;;
    --no-build) make=0; shift ;;
    *) args+=("$1"); shift ;;
  esac
done

# strace counts the disk syncs of a first start: a tool of the benchmarks only,
# installed here the way scripts/deps.sh installs the others.
if ! command -v strace >/dev/null; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: strace"
  $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends strace ||
    echo "strace could not be installed; the disk-sync row is left out" >&2
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# Makefiles list "... name", Ninja "name: phony".
mapfile -t targets < <(cmake --build "$build" --target help |
  sed -n 's/^\(\.\.\. \)\{0,1\}\([A-Za-z0-9_]*_bench_[A-Za-z0-9_]*\)\(:.*\)\{0,1\}$/\2/p' | sort -u)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no benchmark programs in $build (is libbenchmark-dev installed?)" >&2
  exit 1
fi
# The program itself runs in the import, export and start-up rows.
[ "$make" -eq 0 ] || cmake --build "$build" -j2 --target pemvik "${targets[@]}" >/dev/null

exec python3 - "$root" "$build" "${args[@]}" <<'PY'
import glob, os, re, shutil, signal, statistics, subprocess, sys, tempfile, time

root, build = sys.argv[1], sys.argv[2]
opts = sys.argv[3:]
rounds, cpu, min_time, only = 5, "1", "0.3", None
i = 0
while i < len(opts):
    o = opts[i]
    if o == "--long":
        rounds, min_time = 15, "1.0"
    elif o == "--rounds":
        i += 1; rounds = int(opts[i])
    elif o == "--cpu":
        i += 1; cpu = opts[i]
    elif o == "--only":
        i += 1; only = opts[i]
    else:
        sys.exit("unknown option " + o)
    i += 1

PIN = ["taskset", "-c", cpu]

def program(name):
    hits = glob.glob(os.path.join(build, "**", name), recursive=True)
    hits = [h for h in hits if os.access(h, os.X_OK) and os.path.isfile(h)]
    return hits[0] if hits else None

def run(cmd, env=None):
    """Runs cmd pinned; returns its standard output (raises on failure)."""
    out = subprocess.run(PIN + cmd, check=True, env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True)
    return out.stdout

def numbers(cmd, env=None):
    """The numbers on the last line the command prints."""
    lines = [l for l in run(cmd, env).splitlines() if l.strip()]
    return [float(x) for x in lines[-1].split()]

def gb(prog, name):
    """Real time of one Google Benchmark (its own unit), in a new process."""
    out = run([prog, "--benchmark_filter=^%s(/|$)" % name, "--benchmark_format=csv",
               "--benchmark_min_time=%s" % min_time])
    # The name may carry suffixes such as "/real_time".
    rows = [l for l in out.splitlines() if l.startswith('"%s"' % name) or l.startswith('"%s/' % name)]
    if not rows:
        raise RuntimeError("no benchmark named " + name)
    fields = rows[-1].split(",")
    if len(fields) > 8 and fields[8] == "true":
        raise RuntimeError(name + ": " + ",".join(fields[9:]))
    return [float(fields[2])]

def cpu_seconds(cmd, env=None):
    """CPU seconds (user + system) of a whole process, from its creation to its end."""
    with open(os.devnull, "wb") as sink:
        proc = subprocess.Popen(PIN + cmd, env=env, stdout=sink, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(status)
        error = proc.stderr.read().decode(errors="replace")
        proc.stderr.close()
        if proc.returncode != 0:
            raise RuntimeError("%s failed: %s" % (os.path.basename(cmd[0]), error.strip()))
        return [usage.ru_utime + usage.ru_stime]

def timed(cmd):
    """Wall milliseconds of a whole process, from before it is created."""
    with open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        subprocess.run(PIN + cmd, check=True, stdout=sink, stderr=subprocess.DEVNULL)
        return [(time.perf_counter() - start) * 1000.0]

table = []  # (name, min, median, max, aim, note)

def wanted(name):
    return only is None or only in name

def stats(values):
    return min(values), statistics.median(values), max(values)

def pair(names, aims, a, b, note=""):
    """Ratios a/b per field, the sides taking turns (a first in even rounds)."""
    names = names if isinstance(names, list) else [names]
    aims = aims if isinstance(aims, list) else [aims]
    if not any(wanted(n) for n in names):
        return
    ratios = [[] for _ in names]
    try:
        for r in range(rounds):
            if r % 2 == 0:
                va, vb = a(), b()
            else:
                vb, va = b(), a()
            for k in range(len(names)):
                ratios[k].append(va[k] / vb[k] if vb[k] else float("inf"))
    except Exception as error:  # a side missing or failing: say so in the table
        for n in names:
            table.append((n, None, None, None, "", str(error).splitlines()[0][:60] if str(error) else "failed"))
        return
    for k, n in enumerate(names):
        table.append((n,) + stats(ratios[k]) + (aims[k], note))

def value(name, aim, f, note=""):
    if not wanted(name):
        return
    try:
        values = [f()[0] for _ in range(rounds)]
    except Exception as error:
        table.append((name, None, None, None, "", str(error).splitlines()[0][:60]))
        return
    table.append((name,) + stats(values) + (aim, note))

def loadavg():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])

load_before = loadavg()
started = time.time()

# ---- HTTP fetch and EUC-JP --------------------------------------------------
net = program("pemvik_net_bench_NetBench")
# Converts a file in pieces, as the iconv program does; NetBench writes the files.
eucjp_file = program("pemvik_net_bench_EucJpFile")
if net:
    g = lambda n: (lambda: gb(net, n))
    pair("fetch 64 MiB, reused client / libcurl handle", "<= 1.2", g("Fetch/Client"), g("Fetch/Libcurl"))
    pair("fetch 64 MiB, new client / new libcurl handle", "<= 1.2", g("Fetch/ClientCold"), g("Fetch/LibcurlCold"))
    pair("fetch 64 MiB, new client / curl program", "", g("Fetch/ClientCold"), g("Fetch/CurlProgram"))
    for label, suffix, write in (("kanji text", "", "--write-text"), ("HTML page", "Page", "--write-page")):
        pair("EUC-JP 64 MiB %s, touched buffer / iconv" % label, "<= 0.33",
             g("EucJp/Convert" + suffix), g("EucJp/Iconv" + suffix), "time ratio")
        pair("EUC-JP 64 MiB %s, new string / iconv" % label, "<= 0.33",
             g("EucJp/ConvertNew" + suffix), g("EucJp/IconvNew" + suffix), "time ratio")
        # Files, as processes: our converter reading in pieces (as the iconv
        # program does) and reading the whole file into one buffer, converting
        # it at once (as the program converts a body), against the iconv program.
        names = {"": "EUC-JP 64 MiB %s file, streaming / iconv program" % label,
                 "--whole": "EUC-JP 64 MiB %s file, whole file / iconv program" % label}
        if any(wanted(n) for n in names.values()) and shutil.which("iconv") and eucjp_file:
            with tempfile.TemporaryDirectory() as tmp:
                text = os.path.join(tmp, "euc.txt")
                subprocess.run([net, write, text], check=True)
                for way, name in names.items():
                    pair(name, "<= 0.33",
                         lambda way=way: timed([eucjp_file] + ([way] if way else []) + [text, os.devnull]),
                         lambda: timed(["iconv", "-f", "EUC-JP", "-t", "SHIFT_JIS", text]),
                         "processes")

# ---- page cutting -------------------------------------------------------------
cut = program("pemvik_retrieval_bench_CutPagesBench")
if cut:
    for kind in ("station", "area"):
        first = lambda mb, kind=kind: (lambda: numbers([cut, "--first-cut", kind, str(mb)]))
        value("first cut, %s page 10 MB (ms)" % kind, "<= 50", first(10), "new process")
        pair("first cut, %s page 10 MB / 1 MB" % kind, "<= 11", first(10), first(1), "new process")

# ---- channel panel ----------------------------------------------------------
panel = program("pemvik_listview_bench_ChannelPanelBench")
if panel:
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    start = lambda side: (lambda: numbers([panel, "--first-start", side, "100000"], env))
    pair(["panel Start 100,000 / uniform QListView", "panel memory 100,000 / uniform QListView"],
         ["<= 1.5", "<= 2"], start("panel"), start("list"), "new process")
    pair(["panel Start 100,000 / 4-column QTreeView", "panel memory 100,000 / 4-column QTreeView"],
         ["", ""], start("panel"), start("tree"), "new process")
    paint = lambda rows: (lambda: gb(panel, "BM_PanelPaint/%d/1" % rows))
    pair("panel paint, 100,000 rows / 1,000 rows", "~ 1", paint(100000), paint(1000))

# ---- import and export as processes -------------------------------------------
# Ours: the program itself, `pemvik --import FILE` / `pemvik --export json FILE`
#   with --data-dir, CPU of the whole process (start, reading, checking,
#   storing or collecting and writing, exit).
# Import reference (exchange/bench/tool/ImportFloor.cpp): a bare QCoreApplication
#   that reads the same file with QJsonDocument, checks each station and its
#   texts for code page 932 as the program does, refuses duplicates, and
#   inserts the same 17 columns with one prepared statement in one
#   transaction, opening the file as the program opens it. Both start from a
#   copy of the same empty database (the program's tables, made untimed).
# Export reference (exchange/bench/tool/ExportFloor.cpp): a bare sqlite3 loop
#   that writes the same JSON document to a file as it reads the rows.
# Inputs: 100,000 stations with Japanese names over 47 regions, made untimed
#   by ExchangeBench --make.
exchange = program("pemvik_exchange_bench_ExchangeBench")
pemvik = program("pemvik")
import_floor = program("pemvik_exchange_bench_ImportFloor")
export_floor = program("pemvik_exchange_bench_ExportFloor")
exchange_rows = ["import 100,000 stations, program / bare program (CPU)",
                 "export 100,000 stations, program / bare sqlite3 loop (CPU)"]
if exchange and pemvik and import_floor and export_floor and any(wanted(n) for n in exchange_rows):
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([exchange, "--make", tmp], check=True, stdout=subprocess.DEVNULL)
        stations = os.path.join(tmp, "stations.json")
        empty = os.path.join(tmp, "empty", "Pemvik.mdb")
        def fresh(side):
            folder = os.path.join(tmp, side)
            shutil.rmtree(folder, ignore_errors=True)
            os.makedirs(folder)
            shutil.copyfile(empty, os.path.join(folder, "Pemvik.mdb"))
            return folder
        def import_ours():
            return cpu_seconds([pemvik, "--data-dir", fresh("ours"), "--import", stations])
        def import_floor_side():
            return cpu_seconds([import_floor, stations, os.path.join(fresh("floor"), "Pemvik.mdb")])
        pair(exchange_rows[0], "<= 1.2", import_ours, import_floor_side, "new processes")
        source = os.path.join(tmp, "source")
        ours_out, floor_out = os.path.join(tmp, "ours.json"), os.path.join(tmp, "floor.json")
        pair(exchange_rows[1], "<= 1.2",
             lambda: cpu_seconds([pemvik, "--data-dir", source, "--export", "json", ours_out]),
             lambda: cpu_seconds([export_floor, os.path.join(source, "Pemvik.mdb"), floor_out]), "new processes")
        if wanted(exchange_rows[1]) and os.path.exists(ours_out) and os.path.exists(floor_out):
            with open(ours_out, "rb") as a, open(floor_out, "rb") as b:
                if a.read() != b.read():
                    print("note: the export floor's JSON differs from the program's")

# ---- stored channels (the database's own benchmarks) ------------------------
storage = program("pemvik_db_bench_StorageBench")
if storage and wanted("stored") :
    # It interleaves its own sides (--ratios) and prints "<figure> min x median y max z (n rounds)".
    try:
        out = run([storage, "--ratios", str(rounds)])
        for line in out.splitlines():
            m = re.match(r"(.*?)\s+min ([0-9.]+)\s+median ([0-9.]+)\s+max ([0-9.]+)\s+\((\d+) rounds\)", line)
            if m:
                name = m.group(1).strip()
                aim = "<= 1.2" if name.startswith("tick") or name.startswith("load") else ""
                table.append((name + " (stored)", float(m.group(2)), float(m.group(3)), float(m.group(4)), aim, ""))
        memory = run([storage, "--memory"]).strip().splitlines()
        if memory:
            print(memory[-1])
    except Exception as error:
        table.append(("stored channels", None, None, None, "", str(error).splitlines()[0][:60]))

# ---- start-up, memory and disk syncs ------------------------------------------
# Both sides are programs of their own, started as new processes by
# StartupBench and timed by it from before the process is created until the
# side writes "shown" after its first paint (app/bench/tool/ShownMarker.h):
# the program (tool/StartupProgram.cpp: what the program's window run does,
# its claim of the data folder's one window and RunProgram) and the floor
# (tool/StartupFloor.cpp: Qt Widgets alone, one window of the program's size
# with Japanese text). Before each start the data folder is as a user has it
# after a first start against the demo site (untimed, and given half a second
# to settle: the X server takes that start's window down meanwhile), with 0
# or 100,000 channels stored. A long stored list is read after the program's
# first paint; "until listed" times the program until it has read the list
# and painted the whole window again. Memory: peak resident memory (VmHWM) of
# the program once it shows the demo site's lists, against the floor's once
# shown with the same characters (those the program's window showed). Disk
# syncs: a first start in empty folders under strace, fsync and fdatasync
# calls.
startup = program("pemvik_app_bench_StartupBench")
startup_rows = ["start-up %s, %s" % (p, r) for p in ("offscreen", "Xvfb")
                for r in ("0 stored / Qt floor", "100,000 stored / Qt floor",
                          "100,000 stored, until listed / Qt floor",
                          "0 stored / Qt floor with the same characters")]
memory_row = "memory (VmHWM), program showing the lists / Qt floor"
syncs_row = "disk syncs of a first start (fsync + fdatasync)"
startup_rows += [memory_row, syncs_row]
if startup and any(wanted(n) for n in startup_rows):
    site = subprocess.Popen(["python3", os.path.join(root, "tools/demosite/demosite.py"), "--port", "0",
                             "--exit-on-eof"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    host = "127.0.0.1:" + site.stdout.readline().strip()
    platforms = [("offscreen", dict(os.environ, QT_QPA_PLATFORM="offscreen"))]
    xvfb = None
    if shutil.which("Xvfb"):
        display = ":%d" % (90 + os.getpid() % 100)
        xvfb = subprocess.Popen(["Xvfb", display, "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        sock = "/tmp/.X11-unix/X" + display[1:]
        for _ in range(100):
            if os.path.exists(sock):
                break
            time.sleep(0.05)
        platforms.append(("Xvfb", dict(os.environ, QT_QPA_PLATFORM="xcb", DISPLAY=display)))
    try:
        for label, env in platforms:
            once = lambda side, n, env=env: (lambda: numbers([startup, "--once", side, str(n), "--site", host], env))
            pair("start-up %s, 0 stored / Qt floor" % label, "<= 1.1", once("program", 0), once("floor", 0),
                 "until shown")
            pair("start-up %s, 100,000 stored / Qt floor" % label, "<= 2.5", once("program", 100000),
                 once("floor", 0), "until shown")
            pair("start-up %s, 100,000 stored, until listed / Qt floor" % label, "", once("program-listed", 100000),
                 once("floor", 0), "until the list shows")
            # Like for like in what is drawn: each glyph shown is read from the font and drawn once.
            pair("start-up %s, 0 stored / Qt floor with the same characters" % label, "", once("program", 0),
                 once("floor-text", 0), "until shown")
        offscreen = platforms[0][1]
        memory = lambda side: (lambda: numbers([startup, "--memory", side, "--site", host], offscreen))
        pair(memory_row, "<= 1.2", memory("program"), memory("floor"), "offscreen")
        if wanted(syncs_row):
            if shutil.which("strace"):
                counts = numbers([startup, "--syncs", "--site", host], offscreen)
                table.append((syncs_row, counts[0], counts[0], counts[0], "<= 12",
                              "Pemvik.mdb %d, kept lists %d, other %d" % tuple(counts[1:4])))
            else:
                table.append((syncs_row, None, None, None, "<= 12", "strace is not installed"))
    finally:
        if xvfb:
            xvfb.send_signal(signal.SIGTERM)
            xvfb.wait()
        site.stdin.close()
        site.wait()

# ---- any other benchmark program: its own report, for the log ---------------
# StoreFollowBench runs for a minute a side: scripts/bench-store-follow.sh runs it.
known = {net, eucjp_file, cut, panel, storage, startup, exchange, pemvik, import_floor, export_floor,
         program("pemvik_app_bench_StartupProgram"), program("pemvik_app_bench_StartupFloor"),
         program("pemvik_app_bench_StoreFollowBench")}
for prog in sorted(glob.glob(os.path.join(build, "**", "*_bench_*"), recursive=True)):
    if prog in known or not os.access(prog, os.X_OK) or not os.path.isfile(prog) or only:
        continue
    print("== " + os.path.basename(prog))
    # Windows are made offscreen here as in the rows above: no display is needed.
    subprocess.run(PIN + [prog, "--benchmark_min_time=%s" % min_time], env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))

print()
print("Pinned to CPU %s; %d rounds, the sides taking turns; load average %s before, %s after; %.0f s."
      % (cpu, rounds, load_before, loadavg(), time.time() - started))
print("%-52s %8s %8s %8s  %-8s %s" % ("figure", "min", "median", "max", "aim", ""))
for name, lo, med, hi, aim, note in table:
    if lo is None:
        print("%-52s %8s %8s %8s  %-8s %s" % (name, "-", "-", "-", aim, "not run: " + note))
    else:
        print("%-52s %8.2f %8.2f %8.2f  %-8s %s" % (name, lo, med, hi, aim, note))
PY
