#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it inside a private network
# namespace (loopback only).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZRX_TESTS=OFF -DZRX_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
exec scripts/netns-run.sh build/release/App/ZRX "$@"
