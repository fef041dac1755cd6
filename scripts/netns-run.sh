#!/bin/sh
# Runs a command in a private network namespace that has only loopback, and a private IPC
# namespace (the offline-unit locks are shared-memory segments: parallel tests must not see
# each other's).
# Used for everything that binds the system's fixed ports, so that tests run in parallel
# without colliding and no traffic can leave the machine.
if [ "$(id -u)" -eq 0 ]; then
  exec unshare -n -i sh -c 'ip link set lo up && exec "$@"' netns-run "$@"
else
  exec unshare -rni sh -c 'ip link set lo up && exec "$@"' netns-run "$@"
fi
