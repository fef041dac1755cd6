#!/bin/sh
# Runs a command in a private network namespace that has only loopback, a private IPC
# namespace and a temporary folder of its own.
# Used for everything that binds the system's fixed ports, so that tests run in parallel
# without colliding and no traffic can leave the machine. The offline-unit and log-number
# locks are shared-memory segments whose system keys come from key files in the temporary
# folder: a namespace that shared that folder with others could find its key file removed
# by another namespace's process and a new one given the same identity as a segment of its
# own, so each namespace gets its own folder.
base=${TMPDIR:-/tmp}
dir=$(mktemp -d "$base/zrx-ns.XXXXXX") || exit 1
# The per-user data and settings of whatever runs here (an offline unit's stored
# memory, recent units, log files) are the temporary folder's too, so that no test or timing
# run starts from what an earlier one left; the program itself keeps the user's own with
# ZRX_USER_DATA=1 (scripts/run.sh).
if [ -z "${ZRX_USER_DATA:-}" ]; then
  export XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config"
fi
trap 'rm -rf "$dir"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
if [ "$(id -u)" -eq 0 ]; then
  TMPDIR=$dir unshare -n -i sh -c 'ip link set lo up && exec "$@"' netns-run "$@"
else
  TMPDIR=$dir unshare -rni sh -c 'ip link set lo up && exec "$@"' netns-run "$@"
fi
