#!/usr/bin/env bash
# Installs what the build needs, configures, builds and runs every test.
#   scripts/test.sh             normal build in build/
#   scripts/test.sh --sanitize  AddressSanitizer + UBSan build in build-asan/
#   scripts/test.sh --fuzz [S]  clang libFuzzer build in build-fuzz/, each target S seconds (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)
mode=${1:-}
case "$mode" in
  "")
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build -j"$jobs"
    ctest --test-dir build --output-on-failure -j"$jobs"
    ;;
  --sanitize)
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPEMVIK_SANITIZE=ON -DPEMVIK_BENCH=OFF
    cmake --build build-asan -j"$jobs"
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:suppressions=$PWD/scripts/asan.supp
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
    ctest --test-dir build-asan --output-on-failure -j"$jobs"
    ;;
  --fuzz)
    seconds=${2:-60}
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPEMVIK_FUZZ=ON -DPEMVIK_TESTS=OFF -DPEMVIK_BENCH=OFF
    # Only the fuzz programs and what they link; the window and its tests are not needed here.
    targets=$(cmake --build build-fuzz --target help | sed -n 's/^\.\.\. \(fuzz_[A-Za-z0-9_]*\).*/\1/p')
    [ -n "$targets" ] || { echo "fuzz: no fuzz targets found" >&2; exit 1; }
    for t in $targets; do
      cmake --build build-fuzz -j"$jobs" --target "$t"
    done
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    shopt -s nullglob
    ran=0
    for fuzzer in build-fuzz/*/fuzz_* build-fuzz/*/*/fuzz_*; do
      [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
      name=$(basename "$fuzzer")
      corpus=$(dirname "$fuzzer" | sed 's|^build-fuzz/||')/fuzz/corpus/${name#fuzz_}
      work=$(mktemp -d)
      seeds=()
      [ -d "$corpus" ] && seeds=("$corpus")
      echo "== $name for ${seconds}s"
      if ! "$fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
          "$work" "${seeds[@]}" >"$work.log" 2>&1; then
        tail -n 60 "$work.log"
        echo "fuzz: $name failed" >&2
        exit 1
      fi
      grep -E '^Done [0-9]+ runs' "$work.log" || true
      rm -f "$work.log"
      rm -rf "$work"
      ran=$((ran + 1))
    done
    echo "fuzz: $ran targets ran without a crash"
    ;;
  *)
    echo "usage: $0 [--sanitize | --fuzz [seconds]]" >&2
    exit 2
    ;;
esac
