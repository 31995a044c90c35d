#!/bin/sh
# run-logged.sh LOG COMMAND...: runs COMMAND with its output in LOG; on a
# failure prints the end of LOG, so that a dependency's long build stays out
# of the build's output until something goes wrong.
log="$1"
shift
if "$@" >"$log" 2>&1; then
  exit 0
fi
status=$?
tail -n 40 "$log" >&2
echo "run-logged.sh: '$*' failed (status $status); whole output in $log" >&2
exit "$status"
