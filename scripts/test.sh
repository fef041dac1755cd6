#!/usr/bin/env bash
# Installs what is missing, builds every test with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs the fuzzers for a bounded time and then the whole
# CTest suite, everything inside a private network namespace with loopback only.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

JOBS=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZRX_SANITIZE=ON -DZRX_BENCH=OFF >/dev/null
cmake --build build/test -j "$JOBS"

# libFuzzer targets (clang), 30 seconds in all on the committed seed corpora.
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZRX_FUZZ=ON \
      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
cmake --build build/fuzz -j "$JOBS"
scripts/run-fuzzers.sh build/fuzz 30

scripts/netns-run.sh ctest --test-dir build/test -j "$JOBS" --output-on-failure
