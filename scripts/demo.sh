#!/usr/bin/env bash
# The main job: builds the library, mlgtool and the demo host, makes the
# sample's MLG file with mlgtool and runs the demo against it, natively and
# then under Wine against the DLL. Installs what it needs first.
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$ROOT/scripts/setup.sh"

echo "== building (native)"
configure_native "$BUILD/native"
cmake --build "$BUILD/native" -j "$JOBS" --target qvrlang_demo
echo
echo "== demo, native (libqvrlangw.so)"
"$BUILD/native/demo/qvrlang_demo"

echo
echo "== building (Windows, MinGW i686)"
configure_win32 "$BUILD/win32" -DQVRLANGW_SAMPLE_MLG="$BUILD/native/demo/sample.mlg"
cmake --build "$BUILD/win32" -j "$JOBS" --target qvrlang_demo
wine_prefix
echo
echo "== demo under Wine (QVRlangW.dll)"
wine "$BUILD/win32/demo/qvrlang_demo.exe" | tr -d '\r'
