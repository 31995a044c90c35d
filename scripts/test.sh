#!/usr/bin/env bash
# Runs every test: the native suite, the same suite under ASan+UBSan, and the
# Windows suite under Wine against the real DLL. Installs what it needs first.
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

step "Windows build (MinGW i686)"
configure_win32 "$BUILD/win32" -DQVRLANGW_SAMPLE_MLG="$BUILD/native/demo/sample.mlg"
cmake --build "$BUILD/win32" -j "$JOBS"
step "Windows tests under Wine"
wine_prefix
# The message box test needs a display; everything else runs the same with it.
xvfb-run -a -s "-screen 0 1024x768x24" \
  ctest --test-dir "$BUILD/win32" --output-on-failure -j "$JOBS" || failed+=(wine)
wineserver -k 2>/dev/null || true

if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all suites passed"
