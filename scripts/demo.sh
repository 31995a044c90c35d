#!/usr/bin/env bash
# The main job: builds the library and runs the demo host against the bundled
# sample, natively and under Wine against the DLL.
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$ROOT/scripts/setup.sh"

configure_native "$BUILD/native"
cmake --build "$BUILD/native" -j "$JOBS"
configure_win32 "$BUILD/win32"
cmake --build "$BUILD/win32" -j "$JOBS" --target qvrlangw
echo "QVRlangW.dll exports:"
i686-w64-mingw32-objdump -p "$BUILD/win32/src/QVRlangW.dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p'
