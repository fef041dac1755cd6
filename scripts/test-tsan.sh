#!/usr/bin/env bash
# Builds the tests of the framework (TWNet), the shared code (Common), the unit (UnitFirmware)
# and the application core's cases where threads meet with ThreadSanitizer in build/tsan and
# runs them, each test case a process of its own with the annotations of Qt's synchronisation
# preloaded (tests/tsan), everything inside a private network namespace with loopback only. Any
# report fails the run: a test's own fails its case, and a helper program's goes to a file
# beside the helpers (the helper ends with its own status), each of which is shown and fails
# the run once every test has run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage-times.sh
source scripts/suite-jobs.sh
stage install scripts/install-deps.sh

JOBS=${JOBS:-$(nproc)}
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZRX_TSAN=ON -DZRX_LLD=ON \
      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
stage "thread-checked build" cmake --build build/tsan -j "$JOBS"

reports=build/tsan/tests/fixtures/tsan-helper-report
rm -f "$reports".*
status=0
# Three cases for each core, as in the sanitized suite (scripts/suite-jobs.sh): on 2 cores this
# suite took 315 s with one for each core and 270 s with two, side by side; in a second pair,
# 223 s with two and 218 s with three.
SUITE_JOBS=$(suite_jobs "$JOBS")
stage "thread-checked suite" scripts/netns-run.sh ctest --test-dir build/tsan -j "$SUITE_JOBS" --output-on-failure \
    | tee build/tsan/ctest.log || status=$?
for report in "$reports".*; do
  [ -e "$report" ] || continue
  cat "$report"
  echo "ThreadSanitizer report of a helper program: $report"
  status=1
done
exit "$status"
