#!/usr/bin/env bash
# Writes the tables of include/QVRlangW_plural.h anew: dumps the Windows
# language ID -> locale name mapping under Wine (tools/plural/lciddump.cpp,
# LCIDToLocaleName, the reference system of the mapping), then compiles
# CLDR's cardinal plural rules (Debian's unicode-cldr-core) and that mapping
# into the header by tools/plural/plural_gen.cpp. Run it after an upgrade of
# unicode-cldr-core or Wine and review the diff; the tests hold the tables
# against both sources (tests/plural).
set -euo pipefail
source "$(dirname "$0")/../../scripts/env.sh"
"$ROOT/scripts/setup.sh"
CLDR=/usr/share/unicode/cldr/common/supplemental
work="$BUILD/plural"
mkdir -p "$work"
i686-w64-mingw32-g++ -O2 -static -Wall -Wextra -I"$ROOT/tools/plural" -o "$work/lciddump.exe" \
  "$ROOT/tools/plural/lciddump.cpp"
wine_prefix
wine "$work/lciddump.exe" >"$work/lcids.txt" 2>"$work/lciddump.log" || { cat "$work/lciddump.log"; exit 1; }
wineserver -w || true
tr -d '\r' <"$work/lcids.txt" >"$work/lcids.unix.txt"
g++ -O2 -std=c++17 -Wall -Wextra $(pkg-config --cflags libxml-2.0) -o "$work/plural_gen" \
  "$ROOT/tools/plural/plural_gen.cpp" $(pkg-config --libs libxml-2.0)
cldr_version=$(dpkg-query -W -f='${Version}' unicode-cldr-core)
"$work/plural_gen" "$CLDR/plurals.xml" "$CLDR/supplementalMetadata.xml" "$work/lcids.unix.txt" \
  "$ROOT/include/QVRlangW_plural.h" \
  "CLDR's plurals.xml (unicode-cldr-core $cldr_version) and LCIDToLocaleName of $(wine --version)" \
  >"$work/QVRlangW_plural.h"
mv "$work/QVRlangW_plural.h" "$ROOT/include/QVRlangW_plural.h"
cat "$work/lciddump.log"
