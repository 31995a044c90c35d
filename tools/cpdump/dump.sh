#!/usr/bin/env bash
# Writes src/codepages/tables.cpp anew: builds tools/cpdump/cpdump.cpp for
# 32-bit Windows and runs it under Wine, the reference system of the tables.
# Run it after a Wine upgrade and review the diff; the Windows suite's
# codepage_tables test checks the checked-in tables against the real call.
set -euo pipefail
source "$(dirname "$0")/../../scripts/env.sh"
"$ROOT/scripts/setup.sh"
work="$BUILD/cpdump"
mkdir -p "$work"
i686-w64-mingw32-g++ -O2 -static -Wall -Wextra -o "$work/cpdump.exe" "$ROOT/tools/cpdump/cpdump.cpp"
wine_prefix
wine "$work/cpdump.exe" "$(wine --version)" >"$work/tables.cpp" 2>"$work/cpdump.log" \
  || { cat "$work/cpdump.log"; exit 1; }
wineserver -w || true
mv "$work/tables.cpp" "$ROOT/src/codepages/tables.cpp"
echo "cpdump: $(grep -c '^cpdump: ' "$work/cpdump.log") code pages written to src/codepages/tables.cpp"
