#!/bin/sh
# Runs a command in a private network namespace that has only loopback.
# Used for everything that binds the system's fixed ports, so that tests run in parallel
# without colliding and no traffic can leave the machine.
if [ "$(id -u)" -eq 0 ]; then
  exec unshare -n sh -c 'ip link set lo up && exec "$@"' netns-run "$@"
else
  exec unshare -rn sh -c 'ip link set lo up && exec "$@"' netns-run "$@"
fi
