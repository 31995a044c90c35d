#!/usr/bin/env bash
# Writes src/codepages/tables.cpp anew: builds tools/cpdump/cpdump.cpp for
# 32-bit Windows and runs it under Wine, the reference system of the tables;
# and src/codepages/gb18030.cpp, which the reference lacks, from glibc's
# iconv by tools/cpdump/gb18030dump.cpp, natively. Run it after an upgrade
# of Wine or glibc and review the diff; the Windows suite's codepage_tables
# test checks the checked-in tables against the real call. Needs the MinGW
# compiler, Wine and g++, which scripts/setup.sh installs.
set -euo pipefail
source "$(dirname "$0")/../../scripts/env.sh"
for tool in i686-w64-mingw32-g++ wine g++; do
  command -v "$tool" >/dev/null || { echo "cpdump: $tool is missing; run scripts/setup.sh first" >&2; exit 1; }
done
work="$BUILD/cpdump"
mkdir -p "$work"
i686-w64-mingw32-g++ -O2 -static -Wall -Wextra -I"$ROOT/tools/cpdump" -o "$work/cpdump.exe" "$ROOT/tools/cpdump/cpdump.cpp"
wine_prefix
wine "$work/cpdump.exe" "$(wine --version)" >"$work/tables.cpp" 2>"$work/cpdump.log" \
  || { cat "$work/cpdump.log"; exit 1; }
wineserver -w || true
mv "$work/tables.cpp" "$ROOT/src/codepages/tables.cpp"
echo "cpdump: $(grep -c '^cpdump: ' "$work/cpdump.log") code pages written to src/codepages/tables.cpp"

g++ -O2 -std=c++17 -Wall -Wextra -I"$ROOT/tools/cpdump" -o "$work/gb18030dump" "$ROOT/tools/cpdump/gb18030dump.cpp"
"$work/gb18030dump" >"$work/gb18030.cpp"
mv "$work/gb18030.cpp" "$ROOT/src/codepages/gb18030.cpp"
echo "cpdump: GB18030 (glibc $(ldd --version | head -n 1 | awk '{print $NF}')) written to src/codepages/gb18030.cpp"
