#!/usr/bin/env bash
# Runs every test: the native suite, the same suite under ASan+UBSan, the
# threading tests under TSan, a valgrind leak check, short fuzz runs, the
# Windows suite under Wine against the real 32-bit and 64-bit DLLs, downstream
# projects against the installed builds, the option combinations the README
# lists, and the release packages with their checks. Installs what it needs
# first.
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$ROOT/scripts/setup.sh"

step() { printf '\n=== %s\n' "$*"; }
failed=()
run_ctest() {  # name, dir, extra ctest args...
  local name="$1" dir="$2"; shift 2
  if ! ctest --test-dir "$dir" --output-on-failure -j "$JOBS" "$@"; then failed+=("$name"); fi
}

step "native build"
configure_native "$BUILD/native"
cmake --build "$BUILD/native" -j "$JOBS"
step "native tests"
run_ctest native "$BUILD/native"

step "sanitizer build (ASan+UBSan)"
configure_native "$BUILD/asan" -DQVRLANGW_SANITIZE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$BUILD/asan" -j "$JOBS"
step "sanitizer tests"
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_ctest asan "$BUILD/asan"

# The threading tests: the stress label and the other tests that run threads
# or processes at once.
TSAN_TESTS='^(stress_|abi_strings_threads$|abi_host_handles$|abi_config_ini_switch$|internal_config_ini_switch$|internal_config_ini_override$|posix_ini$|posix_slots$|posix_unload$|process_host_override$)'
step "ThreadSanitizer build"
configure_native "$BUILD/tsan" -DQVRLANGW_TSAN=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
# Only the programs these tests run (a test is named as its program, or runs
# one named as another test) with what each depends on, not the whole tree
# a second time; a program left out would show as a test not run.
mapfile -t tsan_targets < <(comm -12 \
  <(ctest --test-dir "$BUILD/tsan" -N -R "$TSAN_TESTS" | sed -n 's/^ *Test *#[0-9]*: //p' | sort -u) \
  <(cmake --build "$BUILD/tsan" --target help | sed -n -e 's/^\.\.\. \([^ ]*\).*/\1/p' -e 's/^\([A-Za-z0-9_.+-]*\): .*/\1/p' | sort -u))
cmake --build "$BUILD/tsan" -j "$JOBS" --target "${tsan_targets[@]}"
step "threading tests under ThreadSanitizer"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 run_ctest tsan "$BUILD/tsan" -R "$TSAN_TESTS"

step "leak check (valgrind) over handle lifetimes and the stress tests"
for program in stress_lifetime stress_threads stress_mlg_faults stress_ini_faults; do
  valgrind -q --leak-check=full --error-exitcode=1 "$BUILD/native/bin/$program" >"$BUILD/valgrind-$program.log" 2>&1 \
    || { tail -n 40 "$BUILD/valgrind-$program.log"; failed+=("valgrind:$program"); }
done

step "short fuzz runs (libFuzzer)"
"$ROOT/scripts/fuzz.sh" || failed+=(fuzz)

# The same Windows suite against the 32-bit DLL (the reference) and the
# 64-bit one, each in a Wine prefix of its architecture. The message box test
# needs a display; everything else runs the same with it.
# Wine itself has failed a test program about once in a thousand runs on a
# loaded machine (its server crashing, a crash in its process exit after the
# program's last line), so here, and only here, a test that fails runs once
# more; ctest's log keeps the failed run. Natively every test must pass at
# its first run.
for bits in 32 64; do
  step "Windows build (MinGW, $bits-bit)"
  "configure_win$bits" "$BUILD/win$bits" -DQVRLANGW_SAMPLE_MLG="$BUILD/native/demo/sample.mlg" \
    -DQVRLANGW_NATIVE_MLGTOOL="$BUILD/native/bin/mlgtool"
  cmake --build "$BUILD/win$bits" -j "$JOBS"
  step "Windows tests under $bits-bit Wine"
  use_wine "$bits"
  # A Wine test waits much of its time for the Wine server and for process
  # starts: on a machine of few cores twice as many run at once.
  wine_jobs=$(( JOBS < 4 ? JOBS * 2 : JOBS ))
  xvfb-run -a -s "-screen 0 1024x768x24" \
    ctest --test-dir "$BUILD/win$bits" --output-on-failure -j "$wine_jobs" --repeat until-pass:2 || failed+=("wine$bits")
  wineserver -k 2>/dev/null || true
done

step "downstream projects against the installed builds (native, MinGW and clang-cl under Wine)"
"$ROOT/scripts/downstream.sh" || failed+=(downstream)

step "option combinations the README lists"
"$ROOT/scripts/configure_matrix.sh" || failed+=(options)

step "release packages (CPack) and their checks"
"$ROOT/scripts/package.sh" || failed+=(packages)

if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all suites passed"
