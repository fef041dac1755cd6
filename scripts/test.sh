#!/usr/bin/env bash
# Installs what is missing, builds every test with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs the fuzzers for a bounded time and then the whole
# CTest suite, everything inside a private network namespace with loopback only.
# Each stage's time is printed as it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage-times.sh
source scripts/suite-jobs.sh
stage install scripts/install-deps.sh

# The suite runs in the C locale, as on a fresh machine or under a service manager, so that
# a fault that only a language setting hides shows here.
unset LANG LANGUAGE LC_ALL LC_CTYPE LC_COLLATE LC_MESSAGES LC_NUMERIC LC_TIME LC_MONETARY

JOBS=$(nproc)
# One build for everything: clang with AddressSanitizer and UndefinedBehaviorSanitizer, and the
# coverage instrumentation that the libFuzzer targets need. The benchmarks are compiled too (not
# linked or run), so that they keep building.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZRX_FUZZ=ON -DZRX_BENCH=ON -DZRX_LLD=ON \
      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
stage "sanitized build" cmake --build build/test -j "$JOBS"

# The fuzz targets, 30 seconds in all, on copies of the committed seed corpora.
stage fuzzing scripts/run-fuzzers.sh build/test 30

# Three cases for each core (scripts/suite-jobs.sh): on 2 cores the end-to-end and mixer-page
# cases took 606 s with two for each core, 555 s with three and 556 s with four.
SUITE_JOBS=$(suite_jobs "$JOBS")
stage "sanitized suite" scripts/netns-run.sh ctest --test-dir build/test -j "$SUITE_JOBS" --output-on-failure \
    | tee build/test/ctest.log
scripts/test-tsan.sh
stage_summary

# Both suites' cases in one closing line.
count() { sed -n "s/.* tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1 \2/p" "$1" | tail -n 1; }
read -r failed_a all_a < <(count build/test/ctest.log)
read -r failed_t all_t < <(count build/tsan/ctest.log)
echo "cases: $((all_a - failed_a + all_t - failed_t)) passed, $((failed_a + failed_t)) failed"
