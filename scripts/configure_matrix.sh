#!/usr/bin/env bash
# The option combinations the README's "Building by hand" lists, beyond those
# scripts/test.sh builds anyway (defaults, QVRLANGW_SANITIZE, QVRLANGW_TSAN,
# QVRLANGW_FUZZ, the two Windows builds): each configures and builds, and
# where the tests are on, ctest runs the ones that show the combination.
set -euo pipefail
source "$(dirname "$0")/env.sh"

# name | cmake options | targets to build (all: everything) | ctest -R pattern or -
MATRIX=(
  "no-tools|-DQVRLANGW_TOOLS=OFF|all|^(mlgtool_|demo$|mlgwriter_test$|abi_strings_lookup$)"
  "library-bench|-DQVRLANGW_TESTS=OFF -DQVRLANGW_TOOLS=OFF -DQVRLANGW_EXAMPLES=OFF -DQVRLANGW_BENCH=ON|all|-"
  "library-only|-DQVRLANGW_TESTS=OFF -DQVRLANGW_TOOLS=OFF -DQVRLANGW_EXAMPLES=OFF -DQVRLANGW_INSTALL=OFF|all|-"
  "no-examples|-DQVRLANGW_EXAMPLES=OFF -DQVRLANGW_TESTS=OFF|all|-"
)

failed=()
for row in "${MATRIX[@]}"; do
  IFS='|' read -r name options targets tests <<<"$row"
  dir="$BUILD/options/$name"
  log="$dir.log"
  mkdir -p "$(dirname "$dir")"
  echo "--- $name: $options"
  # shellcheck disable=SC2086
  if ! cmake -S "$ROOT" -B "$dir" -G Ninja $options >"$log" 2>&1; then
    tail -n 20 "$log"; failed+=("$name: configure"); continue
  fi
  build=()
  [ "$targets" != all ] && build=(--target $targets)
  if ! cmake --build "$dir" -j "$JOBS" "${build[@]}" >>"$log" 2>&1; then
    grep -E 'error|FAILED' "$log" | head -n 20; failed+=("$name: build"); continue
  fi
  if [ "$tests" != - ]; then
    if ! ctest --test-dir "$dir" --output-on-failure -j "$JOBS" -R "$tests" >>"$log" 2>&1; then
      tail -n 30 "$log"; failed+=("$name: tests")
    fi
    grep -E 'Not Run|Disabled|tests passed' "$log" | sed 's/^/    /' || true
  fi
done
# Configured without a build type, as the README's commands are: optimised.
grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$BUILD/options/no-tools/CMakeCache.txt" \
  || failed+=("the default build type is not Release")
if [ ${#failed[@]} -ne 0 ]; then
  echo "options: FAILED: ${failed[*]}"
  exit 1
fi
echo "options: every combination configured and built"
