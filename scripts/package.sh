#!/usr/bin/env bash
# Makes the release packages into build/packages/ and checks what they hold:
#   QVRlangW-<version>-win32.zip, QVRlangW-<version>-win64.zip
#       bin/QVRlangW.dll, lib/QVRlangW.lib, lib/libQVRlangW.dll.a,
#       lib/QVRlangW.def, include/, lib/cmake/QVRlangW/, the documents, LICENSE
#   libqvrlangw1_<version>_<arch>.deb       the library (SONAME libqvrlangw.so.1)
#   libqvrlangw-dev_<version>_<arch>.deb    headers, .so link, CMake package, qvrlangw.pc
#   mlgtool_<version>_<arch>.deb            mlgtool and its man page
#   QVRlangW-<version>-linux-<arch>.tar.gz  all of the Linux files
# Each comes from an optimised build of the library and mlgtool alone (no
# tests, no demo). The .deb files are unpacked together and a downstream
# project is built and run against them, as after `apt install`.
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$ROOT/scripts/setup.sh"

OUT="$BUILD/packages"
PK="$BUILD/package"
VERSION=$(sed -n 's/^project(QVRlangW VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
MAJOR=${VERSION%%.*}
rm -rf "$OUT"; mkdir -p "$OUT" "$PK"
failed=()
fail() { echo "package: FAILED: $*"; failed+=("$*"); }

# archive listing (zip or tar.gz), one path a line
listing() { cmake -E tar tf "$1"; }
expect_in() {  # archive listing-file paths...
  local archive="$1" list="$2" p; shift 2
  for p in "$@"; do grep -qx -- "$p" "$list" || fail "$(basename "$archive"): no $p"; done
}

common=(-DCMAKE_BUILD_TYPE=Release -DQVRLANGW_TESTS=OFF -DQVRLANGW_EXAMPLES=OFF)

echo "== Linux packages"
cmake -S "$ROOT" -B "$PK/linux" -G Ninja "${common[@]}" -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$PK/linux" -j "$JOBS" >/dev/null
(cd "$PK/linux" && cpack -G "DEB;TGZ" >/dev/null)
cp "$PK/linux/packages/"*.deb "$PK/linux/packages/"*.tar.gz "$OUT/"
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
lib="usr/lib/$multiarch"
declare -A want=(
  [libqvrlangw$MAJOR]="./$lib/libqvrlangw.so.$MAJOR ./$lib/libqvrlangw.so.$VERSION ./usr/share/doc/QVRlangW/LICENSE"
  [libqvrlangw-dev]="./$lib/libqvrlangw.so ./usr/include/QVRlangW.h ./usr/include/QVRlangW_version.h ./$lib/cmake/QVRlangW/QVRlangWConfig.cmake ./$lib/cmake/QVRlangW/QVRlangWConfigVersion.cmake ./$lib/pkgconfig/qvrlangw.pc ./usr/share/doc/QVRlangW/CHANGELOG.md"
  [mlgtool]="./usr/bin/mlgtool ./usr/share/man/man1/mlgtool.1 ./usr/share/doc/QVRlangW/THIRD-PARTY.md ./usr/share/doc/QVRlangW/licenses/GPL-3"
)
root="$PK/root"; rm -rf "$root"; mkdir -p "$root"
for name in "${!want[@]}"; do
  deb="$OUT/${name}_${VERSION}_${arch}.deb"
  if [ ! -f "$deb" ]; then fail "no $(basename "$deb")"; continue; fi
  dpkg-deb -c "$deb" | awk '{print $6}' >"$PK/$name.list"
  # shellcheck disable=SC2086
  expect_in "$deb" "$PK/$name.list" ${want[$name]}
  [ "$(dpkg-deb -f "$deb" Version)" = "$VERSION" ] || fail "$name: version $(dpkg-deb -f "$deb" Version)"
  dpkg-deb -x "$deb" "$root"
done
dpkg-deb -f "$OUT/libqvrlangw-dev_${VERSION}_${arch}.deb" Depends | grep -q "libqvrlangw$MAJOR" \
  || fail "libqvrlangw-dev does not depend on libqvrlangw$MAJOR"
tgz="$OUT/QVRlangW-$VERSION-linux-$(uname -m).tar.gz"
if [ -f "$tgz" ]; then
  listing "$tgz" >"$PK/tgz.list"
  top="QVRlangW-$VERSION-linux-$(uname -m)"
  expect_in "$tgz" "$PK/tgz.list" "$top/${lib#usr/}/libqvrlangw.so.$MAJOR" "$top/include/QVRlangW.h" "$top/bin/mlgtool" \
    "$top/${lib#usr/}/cmake/QVRlangW/QVRlangWConfig.cmake" "$top/share/doc/QVRlangW/LICENSE"
else
  fail "no $(basename "$tgz")"
fi
# As after installing the three packages: a downstream project finds them.
ds="$PK/downstream"
if cmake -S "$ROOT/tests/downstream" -B "$ds" -G Ninja -DQVR_FROM=package -DCMAKE_PREFIX_PATH="$root/usr" >"$ds.log" 2>&1 \
   && cmake --build "$ds" >>"$ds.log" 2>&1 \
   && LD_LIBRARY_PATH="$root/$lib" "$ds/out/host" "$ds/out/sample.mlg" | grep -q "host: ok"; then
  echo "downstream project against the unpacked .deb files: ok"
else
  tail -n 20 "$ds.log"; fail "downstream project against the .deb files"
fi
# As after `apt install libqvrlangw-dev` alone: the CMake package loads
# without mlgtool's package and has no QVRlangW::mlgtool.
devroot="$PK/root-dev"; rm -rf "$devroot"; mkdir -p "$devroot"
for name in "libqvrlangw$MAJOR" libqvrlangw-dev; do dpkg-deb -x "$OUT/${name}_${VERSION}_${arch}.deb" "$devroot"; done
ds="$PK/downstream-dev"
LD_LIBRARY_PATH="$root/$lib" "$root/usr/bin/mlgtool" build "$ROOT/examples/sample/sample.csv" \
  --ini "$ROOT/examples/sample/QVRLANG.INI" -o "$PK/sample.mlg" || fail "the sample built by mlgtool from the .deb"
if cmake -S "$ROOT/tests/downstream" -B "$ds" -G Ninja -DQVR_FROM=package -DCMAKE_PREFIX_PATH="$devroot/usr" \
     -DQVR_SAMPLE_MLG="$PK/sample.mlg" >"$ds.log" 2>&1 \
   && cmake --build "$ds" >>"$ds.log" 2>&1 \
   && LD_LIBRARY_PATH="$devroot/$lib" "$ds/out/host" "$ds/out/sample.mlg" | grep -q "host: ok"; then
  echo "downstream project against libqvrlangw$MAJOR and libqvrlangw-dev alone: ok"
else
  tail -n 20 "$ds.log"; fail "downstream project against libqvrlangw$MAJOR and libqvrlangw-dev alone"
fi

for bits in 32 64; do
  echo "== Windows $bits-bit package"
  dir="$PK/win$bits"
  "configure_win$bits" "$dir" "${common[@]}"
  cmake --build "$dir" -j "$JOBS" >/dev/null
  (cd "$dir" && cpack -G ZIP >/dev/null)
  zip="$dir/packages/QVRlangW-$VERSION-win$bits.zip"
  if [ ! -f "$zip" ]; then fail "no $(basename "$zip")"; continue; fi
  cp "$zip" "$OUT/"
  listing "$zip" >"$PK/win$bits.list"
  top="QVRlangW-$VERSION-win$bits"
  expect_in "$zip" "$PK/win$bits.list" "$top/bin/QVRlangW.dll" "$top/lib/QVRlangW.lib" "$top/lib/libQVRlangW.dll.a" \
    "$top/lib/QVRlangW.def" "$top/include/QVRlangW.h" "$top/include/QVRlangW_version.h" \
    "$top/lib/cmake/QVRlangW/QVRlangWConfig.cmake" "$top/share/doc/QVRlangW/LICENSE" "$top/share/doc/QVRlangW/README.md" \
    "$top/bin/mlgtool.exe" "$top/share/doc/QVRlangW/THIRD-PARTY.md" "$top/share/doc/QVRlangW/licenses/GPL-3" \
    "$top/share/doc/QVRlangW/licenses/LGPL-2.1" "$top/share/doc/QVRlangW/licenses/libxml2"
done

echo
ls -l "$OUT"
if [ ${#failed[@]} -ne 0 ]; then
  echo "package: FAILED: ${#failed[@]} check(s)"
  exit 1
fi
echo "package: all packages made and checked"
