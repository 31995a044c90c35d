#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan+UBSan) and runs them.
#
#   scripts/fuzz.sh                 short run: a fixed number of inputs per
#                                   target from the checked-in seeds (part of
#                                   scripts/test.sh)
#   scripts/fuzz.sh --long [secs [job...]]
#                                   every target (or the jobs named) for secs
#                                   seconds (default 600), all at once, each
#                                   growing its own corpus in
#                                   $BUILD/fuzz/corpus/<job>; prints the
#                                   figures and the machine's load at the end;
#                                   with QVR_FUZZ_CPUS="3 4 5 ..." each job
#                                   runs on a core of its own (taskset -c),
#                                   the i-th job on the i-th core listed
#
# After a long run of mlgtool's targets, fuzz_floor reads each one's corpus
# with the library alone that its command reads the input with (floor.cpp),
# and the script prints the target's executions per second against it.
#
# Crashing inputs land in $BUILD/fuzz/artifacts/; replay one with
#   $BUILD/fuzz/bin/fuzz_<target> <file>
# and add it to fuzz/corpus/<target>/ once the fault is fixed, so that the
# suite replays it from then on.
#
# The targets of the library run on the in-memory file layer (its shared
# block too is the process's own), except ini_layer_files, which fuzzes the
# INI layer over real files in a private directory of /dev/shm; mlgtool's
# targets keep their files there too. No target reaches the shared state of
# other programs.
set -euo pipefail
source "$(dirname "$0")/env.sh"

MODE=short
SECONDS_EACH=600
RUNS="${QVR_FUZZ_RUNS:-20000}"
ONLY=()
if [ "${1:-}" = "--long" ]; then
  MODE=long
  SECONDS_EACH="${2:-600}"
  ONLY=("${@:3}")
elif [ -n "${1:-}" ]; then
  echo "usage: $0 [--long [seconds [job...]]]" >&2
  exit 2
fi

DIR="$BUILD/fuzz"
# job name, target, short-run inputs as a share of RUNS (1 = all, 10 = a
# tenth: the targets whose inputs cost milliseconds), extra environment
JOB_LIST=(
  "value_parse value_parse 1"
  "mlg_exports mlg_exports 1"
  "mlg_exports_no_ini mlg_exports 1 QVR_FUZZ_NO_INI=1"
  "ini_layer ini_layer 1"
  "ini_layer_files ini_layer_files 10"
  "po_import po_import 10"
  "xliff_import xliff_import 10"
  "csv_build csv_build 10"
  "check_mlg check_mlg 10"
)
if [ ${#ONLY[@]} -ne 0 ]; then
  chosen=()
  for job in "${JOB_LIST[@]}"; do
    [[ " ${ONLY[*]} " == *" ${job%% *} "* ]] && chosen+=("$job")
  done
  JOB_LIST=("${chosen[@]}")
fi
TARGETS=()
for job in "${JOB_LIST[@]}"; do
  read -r name target share env <<<"$job"
  [[ " ${TARGETS[*]} " == *" fuzz_$target "* ]] || TARGETS+=("fuzz_$target")
done
[ "$MODE" = long ] && TARGETS+=(fuzz_floor)
configure_native "$DIR" -DQVRLANGW_FUZZ=ON -DQVRLANGW_SANITIZE=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQVRLANGW_TESTS=OFF -DQVRLANGW_TOOLS=ON -DQVRLANGW_EXAMPLES=OFF
cmake --build "$DIR" -j "$JOBS" --target "${TARGETS[@]}"
mkdir -p "$DIR/artifacts"

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# libgettextpo keeps some of what it allocates (fuzz/lsan_fuzz.supp).
export LSAN_OPTIONS="suppressions=$ROOT/fuzz/lsan_fuzz.supp:print_suppressions=0"

# The seed directories of a target: the INI layer's seeds are the INI probe
# files, stored once with the probe, and check_mlg starts from the MLG
# target's files (the same layout); fuzz/corpus/<target> holds the others
# and any input found by fuzzing.
seed_dirs() {  # job name
  case "$1" in
    ini_layer|ini_layer_files) echo "$ROOT/tests/posix/data/ini-probe/corpus" ;;
    mlg_exports_no_ini|check_mlg) echo "$ROOT/fuzz/corpus/mlg_exports" ;;
  esac
  [ -d "$ROOT/fuzz/corpus/$1" ] && echo "$ROOT/fuzz/corpus/$1"
  return 0
}

# libFuzzer arguments of a target: its dictionary, if it has one; and for
# po_import no leak check after each input, since every reading of a PO file
# leaves what libgettextpo never frees, and a check of the whole heap after
# each input would set the pace (LeakSanitizer still checks at the end of the
# run, and the suite's replays after each input of the corpus).
target_args() {  # target
  local dict="$ROOT/fuzz/dict/${1%_files}.dict"
  [ -f "$dict" ] && echo "-dict=$dict"
  [ "$1" = po_import ] && echo "-detect_leaks=0"
  return 0
}

# The cores of QVR_FUZZ_CPUS, one per job in turn (none: no pinning).
read -r -a CPUS <<<"${QVR_FUZZ_CPUS:-}"
pin() {  # job index
  [ ${#CPUS[@]} -ne 0 ] && echo "taskset -c ${CPUS[$(($1 % ${#CPUS[@]}))]}"
  return 0
}

run_job() {  # name target [env] [pinning] -- libFuzzer arguments...
  local name="$1" target="$2" env="$3" pinning="$4"; shift 4
  local -a envs=()
  [ -n "$env" ] && envs=("$env")
  env "${envs[@]}" $pinning "$DIR/bin/fuzz_$target" -artifact_prefix="$DIR/artifacts/$name-" \
    -print_final_stats=1 $(target_args "$target") "$@"
}

if [ "$MODE" = short ]; then
  # The targets run side by side; each log is shown when its run fails.
  names=() pids=()
  for job in "${JOB_LIST[@]}"; do
    read -r name target share env <<<"$job"
    scratch="$DIR/short/$name"
    rm -rf "$scratch"; mkdir -p "$scratch"
    mapfile -t seeds < <(seed_dirs "$name")
    run_job "$name" "$target" "${env:-}" "" -runs="$((RUNS / share))" -seed=1 "$scratch" "${seeds[@]}" \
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
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
pids=()
index=0
for job in "${JOB_LIST[@]}"; do
  read -r name target share env <<<"$job"
  corpus="$DIR/corpus/$name"
  mkdir -p "$corpus"
  while read -r seeds; do cp -n "$seeds/"* "$corpus/" 2>/dev/null || true; done < <(seed_dirs "$name")
  pinning=$(pin "$index")
  echo "$name: $SECONDS_EACH s, log $DIR/long-$name.log${pinning:+, $pinning}"
  run_job "$name" "$target" "${env:-}" "$pinning" -max_total_time="$SECONDS_EACH" -timeout=30 -rss_limit_mb=4096 \
    "$corpus" >"$DIR/long-$name.log" 2>&1 &
  pids+=($!)
  index=$((index + 1))
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores (these ${#JOB_LIST[@]} jobs included)"

declare -A rates
printf '\n%-20s %12s %8s %8s %8s %8s\n' target executions exec/s cov ft crashes
for job in "${JOB_LIST[@]}"; do
  read -r name target share env <<<"$job"
  log="$DIR/long-$name.log"
  execs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -n 1)
  rate=$(grep -oE 'stat::average_exec_per_sec: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -n 1)
  last=$(grep -E '^#[0-9]+[[:space:]]' "$log" | grep -E 'cov: ' | tail -n 1)
  cov=$(grep -oE 'cov: [0-9]+' <<<"$last" | grep -oE '[0-9]+')
  ft=$(grep -oE 'ft: [0-9]+' <<<"$last" | grep -oE '[0-9]+')
  crashes=$(find "$DIR/artifacts" -name "$name-*" -newer "$stamp" | wc -l)
  printf '%-20s %12s %8s %8s %8s %8s\n' "$name" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$crashes"
  rates[$name]="${rate:-0}"
done

# mlgtool's targets against the library that reads their input, on their
# corpus, one after the other on the first core listed (libgettextpo leaks
# by design: no leak check).
floor_mode() {  # job name
  case "$1" in
    po_import) echo po ;; xliff_import) echo xliff ;; csv_build) echo csv ;; check_mlg) echo mlg ;;
  esac
}
printed=0
for job in "${JOB_LIST[@]}"; do
  read -r name target share env <<<"$job"
  mode=$(floor_mode "$name")
  [ -n "$mode" ] || continue
  [ $printed -eq 1 ] || printf '\n%-20s %12s %12s %8s\n' target exec/s floor/s share
  printed=1
  floor=$(ASAN_OPTIONS=detect_leaks=0 $(pin 0) "$DIR/bin/fuzz_floor" "$mode" 10 "$DIR/corpus/$name" |
    grep -oE '[0-9]+ files/s' | grep -oE '^[0-9]+')
  printf '%-20s %12s %12s %7s%%\n' "$name" "${rates[$name]}" "${floor:-?}" \
    "$([ -n "$floor" ] && [ "$floor" -gt 0 ] && echo $((100 * ${rates[$name]} / floor)) || echo '?')"
done
exit $status
