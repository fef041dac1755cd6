#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it with its main window. Without a
# display it runs on a virtual one.
#   scripts/run.sh [--lan] [program arguments...]
# By default the program runs inside a private network namespace that has only loopback: safe
# on a shared machine, with offline units and units on 127.0.0.1 only. --lan starts the same
# build on this machine's own network, to find and reach the processors on it.
set -euo pipefail
cd "$(dirname "$0")/.."
isolate=(scripts/netns-run.sh)
if [ "${1:-}" = "--lan" ]; then
  isolate=()
  shift
fi
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZRX_TESTS=OFF -DZRX_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running on a virtual X server (xvfb-run)."
  exec "${isolate[@]}" xvfb-run -a build/release/App/ZRX "$@"
fi
exec "${isolate[@]}" build/release/App/ZRX "$@"
