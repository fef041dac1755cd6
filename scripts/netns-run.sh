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
trap 'rm -rf "$dir"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
if [ "$(id -u)" -eq 0 ]; then
  TMPDIR=$dir unshare -n -i sh -c 'ip link set lo up && exec "$@"' netns-run "$@"
else
  TMPDIR=$dir unshare -rni sh -c 'ip link set lo up && exec "$@"' netns-run "$@"
fi
