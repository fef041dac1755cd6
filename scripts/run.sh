#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it with its main window inside a
# private network namespace (loopback only). Without a display it runs on a virtual one.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZRX_TESTS=OFF -DZRX_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running on a virtual X server (xvfb-run)."
  exec scripts/netns-run.sh xvfb-run -a build/release/App/ZRX "$@"
fi
exec scripts/netns-run.sh build/release/App/ZRX "$@"
