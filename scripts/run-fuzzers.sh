#!/usr/bin/env bash
# run-fuzzers.sh <fuzz build dir> <total seconds>
# Runs every fuzz_* target in turn on a copy of its seed corpus; the total time is shared
# between them. A crash, a hang or a sanitizer report fails the run.
set -euo pipefail
dir=$1; total=$2
cd "$(dirname "$0")/.."
# Absolute, since a target may change its working folder.
art=$(cd "$dir" && pwd)
targets=( $(find "$dir/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort) )
[ ${#targets[@]} -eq 0 ] && { echo "no fuzz targets"; exit 0; }
each=$(( total / ${#targets[@]} )); [ "$each" -lt 1 ] && each=1
for t in "${targets[@]}"; do
  name=$(basename "$t")
  work=$(mktemp -d)
  cp -r "fuzz/corpus/${name#fuzz_}/." "$work/" 2>/dev/null || true
  echo "fuzzing $name for ${each}s"
  scripts/netns-run.sh "$t" -max_total_time="$each" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 "$work" \
      -artifact_prefix="$art/${name}-" > "$dir/$name.log" 2>&1 || { tail -n 60 "$dir/$name.log"; rm -rf "$work"; exit 1; }
  rm -rf "$work"
done
