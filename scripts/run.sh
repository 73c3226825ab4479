#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
if [ -x build/app/pemvik ]; then
  exec build/app/pemvik "$@"
fi
echo "The program's window is not built yet; the libraries and tests were built in build/."
