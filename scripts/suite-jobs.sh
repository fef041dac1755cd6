# Sourced by the test scripts: suite_jobs CORES prints how many cases a suite runs at once. Most
# cases wait on the unit, a timer, their threads or another program for part of their time (a page
# case of 21 s used 6 s of a core), so three run for each core; a sanitized case of the main window
# holds about 0.9 GB, so they are also held to one for each gigabyte free, and never fewer than
# one for each core.
suite_jobs()
{
  local cores=$1 jobs memory
  jobs=$((3 * cores))
  memory=$(awk '/^MemAvailable:/ { print int($2 / 1000000) }' /proc/meminfo)
  if [ "$memory" -lt "$jobs" ]; then jobs=$((memory > cores ? memory : cores)); fi
  echo "$jobs"
}
