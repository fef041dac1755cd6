# Sourced by the test scripts: stage NAME CMD... runs the command and prints how long it took;
# stage_summary prints every stage's time once more, those of scripts it called included.
if [ -z "${ZRX_STAGE_FILE:-}" ]; then
  ZRX_STAGE_FILE=$(mktemp "${TMPDIR:-/tmp}/zrx-stages.XXXXXX")
  export ZRX_STAGE_FILE
fi
stage()
{
  local name=$1 start end status=0 line
  shift
  start=$(date +%s)
  "$@" || status=$?
  end=$(date +%s)
  line=$(printf 'stage %-24s %5d s' "$name:" $((end - start)))
  [ $status -eq 0 ] || line="$line (failed: $status)"
  echo "$line" | tee -a "$ZRX_STAGE_FILE"
  return $status
}
stage_summary()
{
  cat "$ZRX_STAGE_FILE"
  rm -f "$ZRX_STAGE_FILE"
}
