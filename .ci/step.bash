# Sourced by the CI scripts: `step NAME COMMAND...` runs COMMAND between two lines, the second
# with the time it took and whether it failed, and gives COMMAND's exit code.
step() {
  local name="$1" start=$SECONDS status=0
  shift
  echo "== $name"
  "$@" || status=$?
  echo "== $name: $((SECONDS - start)) s$([ "$status" -eq 0 ] || echo ", FAILED ($status)")"
  return "$status"
}
