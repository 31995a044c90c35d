#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan+UBSan) and runs them.
#
#   scripts/fuzz.sh                 short run: a fixed number of inputs per
#                                   target from the checked-in seeds (part of
#                                   scripts/test.sh)
#   scripts/fuzz.sh --long [secs]   every target for secs seconds (default
#                                   600), all at once, each growing its own
#                                   corpus in $BUILD/fuzz/corpus/<target>;
#                                   prints the figures at the end
#
# Crashing inputs land in $BUILD/fuzz/artifacts/; replay one with
#   $BUILD/fuzz/bin/fuzz_<target> <file>
# and add it to fuzz/corpus/<target>/ once the fault is fixed, so that the
# suite replays it from then on.
#
# The MLG target names its INI file through the per-user shared override. When
# the machine allows it (root, or unprivileged user namespaces), every target
# runs with a private /dev/shm, so that its override stays out of the way of
# other programs of the same user, and the MLG target also runs without INI.
set -euo pipefail
source "$(dirname "$0")/env.sh"

MODE=short
SECONDS_EACH=600
RUNS="${QVR_FUZZ_RUNS:-20000}"
if [ "${1:-}" = "--long" ]; then
  MODE=long
  SECONDS_EACH="${2:-600}"
elif [ -n "${1:-}" ]; then
  echo "usage: $0 [--long [seconds]]" >&2
  exit 2
fi

DIR="$BUILD/fuzz"
TARGETS=(value_parse mlg_exports ini_layer)
configure_native "$DIR" -DQVRLANGW_FUZZ=ON -DQVRLANGW_SANITIZE=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQVRLANGW_TESTS=OFF -DQVRLANGW_TOOLS=OFF -DQVRLANGW_EXAMPLES=OFF
cmake --build "$DIR" -j "$JOBS" --target "${TARGETS[@]/#/fuzz_}"
mkdir -p "$DIR/artifacts"

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Runs "$@" with a private /dev/shm when possible (see above).
ISOLATE=()
if unshare -m true 2>/dev/null; then
  ISOLATE=(unshare -m)
elif unshare -rm true 2>/dev/null; then
  ISOLATE=(unshare -rm)
fi
isolated() {
  if [ ${#ISOLATE[@]} -eq 0 ]; then "$@"; return; fi
  "${ISOLATE[@]}" sh -c 'mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec "$@"' sh "$@"
}

# The seed directories of a target: the INI layer's seeds are the INI probe
# files, stored once with the probe; fuzz/corpus/<target> holds the others and
# any input found by fuzzing.
seed_dirs() {  # target
  [ "$1" = ini_layer ] && echo "$ROOT/tests/posix/data/ini-probe/corpus"
  [ -d "$ROOT/fuzz/corpus/$1" ] && echo "$ROOT/fuzz/corpus/$1"
  return 0
}

# job name, target, extra environment (VAR=value or empty)
JOB_LIST=("value_parse value_parse" "mlg_exports mlg_exports" "ini_layer ini_layer")
if [ ${#ISOLATE[@]} -ne 0 ]; then
  JOB_LIST+=("mlg_exports_no_ini mlg_exports QVR_FUZZ_NO_INI=1")
fi

run_job() {  # name target [env] -- libFuzzer arguments...
  local name="$1" target="$2" env="$3"; shift 3
  local -a envs=()
  [ -n "$env" ] && envs=("$env")
  isolated env "${envs[@]}" "$DIR/bin/fuzz_$target" -artifact_prefix="$DIR/artifacts/$name-" \
    -print_final_stats=1 "$@"
}

if [ "$MODE" = short ]; then
  # The targets run side by side; each log is shown when its run fails.
  names=() pids=()
  for job in "${JOB_LIST[@]}"; do
    read -r name target env <<<"$job"
    scratch="$DIR/short/$name"
    rm -rf "$scratch"; mkdir -p "$scratch"
    mapfile -t seeds < <(seed_dirs "$target")
    run_job "$name" "$target" "${env:-}" -runs="$RUNS" -seed=1 "$scratch" "${seeds[@]}" \
      >"$DIR/short-$name.log" 2>&1 &
    names+=("$name"); pids+=($!)
  done
  failed=()
  for i in "${!pids[@]}"; do
    name="${names[$i]}"
    if wait "${pids[$i]}"; then
      printf '%-20s %s\n' "$name" "$(grep -E '^#[0-9]+[[:space:]]+DONE' "$DIR/short-$name.log" | tail -n 1)"
    else
      tail -n 40 "$DIR/short-$name.log"
      failed+=("$name")
    fi
  done
  if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzz: FAILED: ${failed[*]} (logs in $DIR/short-*.log, inputs in $DIR/artifacts/)"
    exit 1
  fi
  exit 0
fi

stamp="$DIR/long-start.stamp"
touch "$stamp"
pids=()
for job in "${JOB_LIST[@]}"; do
  read -r name target env <<<"$job"
  corpus="$DIR/corpus/$name"
  mkdir -p "$corpus"
  while read -r seeds; do cp -n "$seeds/"* "$corpus/" 2>/dev/null || true; done < <(seed_dirs "$target")
  echo "$name: $SECONDS_EACH s, log $DIR/long-$name.log"
  run_job "$name" "$target" "${env:-}" -max_total_time="$SECONDS_EACH" -timeout=30 -rss_limit_mb=4096 \
    "$corpus" >"$DIR/long-$name.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

printf '\n%-20s %12s %8s %8s %8s %8s\n' target executions exec/s cov ft crashes
for job in "${JOB_LIST[@]}"; do
  read -r name target env <<<"$job"
  log="$DIR/long-$name.log"
  execs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -n 1)
  rate=$(grep -oE 'stat::average_exec_per_sec: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -n 1)
  last=$(grep -E '^#[0-9]+[[:space:]]' "$log" | grep -E 'cov: ' | tail -n 1)
  cov=$(grep -oE 'cov: [0-9]+' <<<"$last" | grep -oE '[0-9]+')
  ft=$(grep -oE 'ft: [0-9]+' <<<"$last" | grep -oE '[0-9]+')
  crashes=$(find "$DIR/artifacts" -name "$name-*" -newer "$stamp" | wc -l)
  printf '%-20s %12s %8s %8s %8s %8s\n' "$name" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$crashes"
done
exit $status
