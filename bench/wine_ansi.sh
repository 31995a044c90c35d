#!/usr/bin/env bash
# The narrow lookup of the Release DLL under Wine against the floor, on 1 and
# 8 threads, for code pages 1252 and 932 (bench/wine_ansi.cpp). Prints
# nanoseconds per lookup and the ratios of the same run.
#
#   bench/wine_ansi.sh [DLL]
#
# DLL: a QVRlangW.dll to time (default: a Release build made here in
# build/win32-release).
set -euo pipefail
source "$(dirname "$0")/../scripts/env.sh"
"$ROOT/scripts/setup.sh"
dir="$BUILD/win32-release"
dll="${1:-}"
if [ -z "$dll" ]; then
  configure_win32 "$dir" -DCMAKE_BUILD_TYPE=Release -DQVRLANGW_TESTS=OFF -DQVRLANGW_TOOLS=OFF -DQVRLANGW_EXAMPLES=OFF
  cmake --build "$dir" --target qvrlangw >/dev/null
  dll="$dir/bin/QVRlangW.dll"
fi
mkdir -p "$dir"
i686-w64-mingw32-g++-posix -O2 -std=c++17 -static -Wall -Wextra -I"$ROOT/tools/mlgwriter" -I"$ROOT/src" -I"$ROOT/bench" \
  -o "$dir/wine_ansi.exe" "$ROOT/bench/wine_ansi.cpp" "$ROOT/tools/mlgwriter/mlg_writer.cpp" \
  "$ROOT/tools/mlgwriter/mlg_text.cpp" "$ROOT/src/text/utf8.cpp"
wine_prefix
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for cp in 1252 932; do
  wine "$dir/wine_ansi.exe" "$(winepath -w "$dll")" "$cp" "$(winepath -w "$work")"
done
wineserver -w || true
