#!/usr/bin/env bash
# run-fuzzers.sh <fuzz build dir> <total seconds>
# Runs every fuzz_* target on a copy of its seed corpus, as many at once as there are cores; the
# total time is shared between them, so each target fuzzes for the same time however many cores
# there are. A crash, a hang or a sanitizer report fails the run, with the target's log shown.
set -euo pipefail
dir=$1; total=$2
cd "$(dirname "$0")/.."
# Absolute, since a target may change its working folder.
art=$(cd "$dir" && pwd)
targets=( $(find "$dir/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort) )
[ ${#targets[@]} -eq 0 ] && { echo "no fuzz targets"; exit 0; }
each=$(( total / ${#targets[@]} )); [ "$each" -lt 1 ] && each=1

# fuzz_one <target>: one target's run; its log is <build dir>/<name>.log. A target whose peer
# may send a whole message of up to 65,535 bytes names the input size that holds one in
# fuzz/corpus/<name>.max_len (just the number); libFuzzer's own default is the
# largest seed, at least 4,096 bytes.
fuzz_one() {
  local t=$1 name work rc=0 limit=()
  name=$(basename "$t")
  work=$(mktemp -d)
  cp -r "fuzz/corpus/${name#fuzz_}/." "$work/" 2>/dev/null || true
  if [ -f "fuzz/corpus/${name#fuzz_}.max_len" ]; then
    limit=( -max_len="$(tr -d '[:space:]' < "fuzz/corpus/${name#fuzz_}.max_len")" )
  fi
  scripts/netns-run.sh "$t" -max_total_time="$each" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 "${limit[@]}" "$work" \
      -artifact_prefix="$art/${name}-" > "$dir/$name.log" 2>&1 || rc=$?
  rm -rf "$work"
  return $rc
}

# Most of a target's run is its start and the reading of its corpus, on one core; the targets
# run side by side, as many as there are cores.
jobs=$(nproc)
declare -A running=()   # pid -> target
failed=()
# reap: waits for one target to end and keeps its name if it failed.
reap() {
  local pid rc=0
  wait -n -p pid || rc=$?
  [ "$rc" -ne 0 ] && failed+=( "${running[$pid]}" )
  unset "running[$pid]"
}
for t in "${targets[@]}"; do
  [ ${#running[@]} -ge "$jobs" ] && reap
  echo "fuzzing $(basename "$t") for ${each}s"
  fuzz_one "$t" &
  running[$!]=$t
done
while [ ${#running[@]} -gt 0 ]; do reap; done

for t in "${failed[@]}"; do
  echo "fuzz target $(basename "$t") failed:"
  tail -n 60 "$dir/$(basename "$t").log"
done
[ ${#failed[@]} -eq 0 ]
