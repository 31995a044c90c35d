#!/usr/bin/env bash
# Makes the release packages into build/packages/ and checks them:
#   QVRlangW-<version>-win32.zip, QVRlangW-<version>-win64.zip
#       bin/QVRlangW.dll, bin/mlgtool.exe, lib/QVRlangW.lib, lib/libQVRlangW.dll.a,
#       lib/QVRlangW.def, include/, lib/cmake/QVRlangW/, examples/, the
#       documents, LICENSE and the licences of mlgtool's libraries
#   QVRlangW-<version>-win32-library.zip, QVRlangW-<version>-win64-library.zip
#       the same without mlgtool.exe (no GPL code)
#   libqvrlangw1_<version>_<arch>.deb       the library (SONAME libqvrlangw.so.1)
#   libqvrlangw-dev_<version>_<arch>.deb    headers, .so link, CMake package, qvrlangw.pc, examples
#   mlgtool_<version>_<arch>.deb            mlgtool and its man page
#   QVRlangW-<version>-linux-<arch>.tar.gz  all of the Linux files
#   QVRlangW-<version>-source.tar.gz        the corresponding source of all of them: this
#       tree and the Debian source packages that mlgtool.exe is built from
# Each comes from an optimised build of the library and mlgtool alone (no
# tests, no demo), built reproducibly (QVRLANGW_REPRODUCIBLE; the archives
# made by cmake/cpack-normalize.cmake) at SOURCE_DATE_EPOCH, the time of the
# last commit.
#
# The checks: what each package holds; lintian over the .deb files (no
# error, no warning); the symbols file against the library (dpkg-gensymbols)
# and dpkg-shlibdeps on a host built against the packages; a downstream
# project against the unpacked .deb files, as after `apt install`; the
# packaged example built and run from the unpacked .deb files and, under
# Wine, from each library ZIP; the Debian source packages in the source
# archive against their .dsc files. Then the reproducibility check: the
# packages are made a second time from the unpacked source archive, in
# another directory, another time zone and under another umask, and must be
# the same bytes (diffoscope shows what differs).
#
# Environment: QVR_PACKAGE_CHECKS=0 makes the packages only (no checks, no
# second build); QVR_PACKAGE_REBUILD=0 leaves out the second build;
# QVR_DEBIAN_SOURCES names the download cache of the Debian source packages
# (default build/debian-sources).
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$ROOT/scripts/setup.sh"

OUT="$BUILD/packages"
PK="$BUILD/package"
VERSION=$(sed -n 's/^project(QVRlangW VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
MAJOR=${VERSION%%.*}
CHECKS="${QVR_PACKAGE_CHECKS:-1}"
REBUILD="${QVR_PACKAGE_REBUILD:-$CHECKS}"
DEBIAN_SOURCES="${QVR_DEBIAN_SOURCES:-$BUILD/debian-sources}"
rm -rf "$OUT" "$PK"; mkdir -p "$OUT" "$PK"
failed=()
fail() { echo "package: FAILED: $*"; failed+=("$*"); }

# The time every package carries: the last commit's; in an unpacked source
# archive, the one it recorded.
# A git checkout is one whose top is this tree (an unpacked source archive
# may lie in another checkout's build directory).
git_tree() { [ "$(git -C "$ROOT" rev-parse --show-toplevel 2>/dev/null)" = "$ROOT" ]; }
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if git_tree; then
    SOURCE_DATE_EPOCH=$(git -C "$ROOT" log -1 --format=%ct)
  elif [ -f "$ROOT/.source-date-epoch" ]; then
    SOURCE_DATE_EPOCH=$(cat "$ROOT/.source-date-epoch")
  else
    echo "package: no git history and no .source-date-epoch: set SOURCE_DATE_EPOCH" >&2
    exit 2
  fi
fi
export SOURCE_DATE_EPOCH
echo "== packages of QVRlangW $VERSION at SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH ($(date -u -d "@$SOURCE_DATE_EPOCH" +%F\ %T) UTC)"

common=(-DCMAKE_BUILD_TYPE=Release -DQVRLANGW_TESTS=OFF -DQVRLANGW_EXAMPLES=OFF -DQVRLANGW_REPRODUCIBLE=ON)

# ---- the packages -----------------------------------------------------------

echo "== Linux packages"
cmake -S "$ROOT" -B "$PK/linux" -G Ninja "${common[@]}" -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$PK/linux" -j "$JOBS" >/dev/null
(cd "$PK/linux" && cpack -G "DEB;TGZ" >"$PK/linux-cpack.log") || { cat "$PK/linux-cpack.log"; exit 1; }
cp "$PK/linux/packages/"*.deb "$PK/linux/packages/"*.tar.gz "$OUT/"
# The examples' sample.mlg, made by this build's mlgtool, goes into the
# Windows packages too.
sample_mlg="$PK/linux/examples-sample/sample.mlg"

for bits in 32 64; do
  echo "== Windows $bits-bit packages"
  dir="$PK/win$bits"
  "configure_win$bits" "$dir" "${common[@]}" -DQVRLANGW_SAMPLE_MLG="$sample_mlg"
  cmake --build "$dir" -j "$JOBS" >/dev/null
  (cd "$dir" && cpack -G ZIP && cpack --config CPackLibraryConfig.cmake) >"$dir-cpack.log" \
    || { cat "$dir-cpack.log"; exit 1; }
  cp "$dir/packages/"*.zip "$OUT/"
done

# The corresponding source: this tree as it was built, and the Debian
# source packages (.dsc, upstream and Debian tarballs, as apt-get source
# fetches them) of the libraries linked into mlgtool.exe.
echo "== the corresponding source"
top="QVRlangW-$VERSION-source"
stage="$PK/source/$top"
mkdir -p "$stage/QVRlangW-$VERSION" "$stage/debian"
if git_tree; then
  git -C "$ROOT" ls-files -z --cached --others --exclude-standard
else
  (cd "$ROOT" && find . -path ./build -prune -o \( -type f -o -type l \) -print0 | sed -z 's|^\./||')
fi | (cd "$ROOT" && tar --null --no-recursion --ignore-failed-read -T - -cf -) 2>/dev/null \
  | tar -xf - -C "$stage/QVRlangW-$VERSION"
echo "$SOURCE_DATE_EPOCH" >"$stage/QVRlangW-$VERSION/.source-date-epoch"
mapfile -t debian_sources < <(cat "$PK/win32/debian-sources.txt" "$PK/win64/debian-sources.txt" | grep . | sort -u)
for source in "${debian_sources[@]}"; do
  cache="$DEBIAN_SOURCES/${source/=/-}"
  if [ ! -f "$cache/.complete" ]; then
    rm -rf "$cache.part"; mkdir -p "$cache.part"
    (cd "$cache.part" && apt-get source --download-only -qq "$source" >/dev/null 2>&1) \
      || { echo "package: apt-get source --download-only $source failed (deb-src entries: scripts/setup.sh)"; exit 1; }
    touch "$cache.part/.complete"; rm -rf "$cache"; mv "$cache.part" "$cache"
  fi
  find "$cache" -maxdepth 1 -type f ! -name .complete -exec cp {} "$stage/debian/" \;
done
{
  echo "QVRlangW $VERSION: the corresponding source of the packages"
  echo
  echo "  QVRlangW-$VERSION-win32.zip, QVRlangW-$VERSION-win64.zip (and their -library.zip),"
  echo "  libqvrlangw${MAJOR}_${VERSION}_*.deb, libqvrlangw-dev_${VERSION}_*.deb, mlgtool_${VERSION}_*.deb,"
  echo "  QVRlangW-$VERSION-linux-*.tar.gz"
  echo
  echo "QVRlangW-$VERSION/  the project's source tree the packages were built from;"
  echo "    scripts/package.sh in it makes them again, byte for byte (at the time"
  echo "    in .source-date-epoch)."
  echo "debian/  Debian's source packages of the libraries that mlgtool.exe links"
  echo "    statically, unchanged (dpkg-source -x FILE.dsc unpacks one):"
  for source in "${debian_sources[@]}"; do echo "      ${source%%=*} ${source#*=}"; done
  echo "    cmake/MlgtoolDeps.cmake builds them with the options it names; the Linux"
  echo "    mlgtool links Debian's binary packages of the same versions."
  echo
  echo "The licences: QVRlangW-$VERSION/LICENSE (zlib) and QVRlangW-$VERSION/docs/THIRD-PARTY.md."
} >"$stage/SOURCES.txt"
tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
  --mode=u+rwX,go=rX -C "$PK/source" -cf - "$top" | gzip -9n >"$OUT/$top.tar.gz"

if [ "$CHECKS" = 0 ]; then
  ls -l "$OUT"
  echo "package: packages made (no checks)"
  exit 0
fi

# ---- what the packages hold -------------------------------------------------

# archive listing (zip or tar.gz), one path a line
listing() { cmake -E tar tf "$1"; }
expect_in() {  # archive listing-file paths...
  local archive="$1" list="$2" p; shift 2
  for p in "$@"; do grep -qx -- "$p" "$list" || fail "$(basename "$archive"): no $p"; done
}
expect_not_in() {  # archive listing-file extended-regexes...
  local archive="$1" list="$2" p; shift 2
  for p in "$@"; do ! grep -qE -- "$p" "$list" || fail "$(basename "$archive"): holds $(grep -E -- "$p" "$list" | head -n 1)"; done
}

echo "== checks"
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
lib="usr/lib/$multiarch"
doc=usr/share/doc/QVRlangW
examples=(CMakeLists.txt host.c QVRLANG.INI sample.csv sample.mlg)
headers=(QVRlangW.h QVRlangW_version.h QVRlangW.hpp QVRlangW_plural.h)
cmake_files=(QVRlangWConfig.cmake QVRlangWConfigVersion.cmake QVRlangWTargets.cmake QVRlangWTexts.cmake)
declare -A want=(
  [libqvrlangw$MAJOR]="./$lib/libqvrlangw.so.$MAJOR ./$lib/libqvrlangw.so.$VERSION ./$doc/LICENSE"
  [libqvrlangw-dev]="./$lib/libqvrlangw.so ${headers[*]/#/./usr/include/} ${cmake_files[*]/#/./$lib/cmake/QVRlangW/} ./$lib/pkgconfig/qvrlangw.pc ./$doc/CHANGELOG.md ${examples[*]/#/./$doc/examples/}"
  [mlgtool]="./usr/bin/mlgtool ./usr/share/man/man1/mlgtool.1.gz ./$lib/cmake/QVRlangW/QVRlangWToolTargets.cmake ./$doc/THIRD-PARTY.md ./$doc/licenses/GPL-3"
)
root="$PK/root"; rm -rf "$root"; mkdir -p "$root"
debs=()
for name in "${!want[@]}"; do
  deb="$OUT/${name}_${VERSION}_${arch}.deb"
  if [ ! -f "$deb" ]; then fail "no $(basename "$deb")"; continue; fi
  debs+=("$deb")
  dpkg-deb -c "$deb" | awk '{print $6}' >"$PK/$name.list"
  # shellcheck disable=SC2086
  expect_in "$deb" "$PK/$name.list" ${want[$name]} "./usr/share/doc/$name/copyright" "./usr/share/doc/$name/changelog.gz"
  [ "$(dpkg-deb -f "$deb" Version)" = "$VERSION" ] || fail "$name: version $(dpkg-deb -f "$deb" Version)"
  dpkg-deb -x "$deb" "$root"
done
dpkg-deb -f "$OUT/libqvrlangw-dev_${VERSION}_${arch}.deb" Depends | grep -q "libqvrlangw$MAJOR" \
  || fail "libqvrlangw-dev does not depend on libqvrlangw$MAJOR"
zcat "$root/usr/share/doc/mlgtool/changelog.gz" | head -n 1 | grep -qx "qvrlangw ($VERSION) unstable; urgency=medium" \
  || fail "the Debian changelog does not begin with $VERSION"
tgz="$OUT/QVRlangW-$VERSION-linux-$(uname -m).tar.gz"
if [ -f "$tgz" ]; then
  listing "$tgz" >"$PK/tgz.list"
  top="QVRlangW-$VERSION-linux-$(uname -m)"
  expect_in "$tgz" "$PK/tgz.list" "$top/${lib#usr/}/libqvrlangw.so.$MAJOR" "${headers[@]/#/$top/include/}" "$top/bin/mlgtool" \
    "${cmake_files[@]/#/$top/${lib#usr/}/cmake/QVRlangW/}" "$top/${lib#usr/}/cmake/QVRlangW/QVRlangWToolTargets.cmake" \
    "$top/share/doc/QVRlangW/LICENSE" "${examples[@]/#/$top/share/doc/QVRlangW/examples/}"
else
  fail "no $(basename "$tgz")"
fi
for bits in 32 64; do
  top="QVRlangW-$VERSION-win$bits"
  library_files=("$top/bin/QVRlangW.dll" "$top/lib/QVRlangW.lib" "$top/lib/libQVRlangW.dll.a" "$top/lib/QVRlangW.def"
    "${headers[@]/#/$top/include/}" "${cmake_files[@]/#/$top/lib/cmake/QVRlangW/}"
    "$top/share/doc/QVRlangW/LICENSE" "$top/share/doc/QVRlangW/README.md" "${examples[@]/#/$top/examples/}")
  zip="$OUT/$top.zip"
  if [ -f "$zip" ]; then
    listing "$zip" >"$PK/win$bits.list"
    expect_in "$zip" "$PK/win$bits.list" "${library_files[@]}" \
      "$top/bin/mlgtool.exe" "$top/lib/cmake/QVRlangW/QVRlangWToolTargets.cmake" \
      "$top/share/doc/QVRlangW/THIRD-PARTY.md" "$top/share/doc/QVRlangW/licenses/GPL-3" \
      "$top/share/doc/QVRlangW/licenses/LGPL-2.1" "$top/share/doc/QVRlangW/licenses/libxml2"
  else
    fail "no $(basename "$zip")"
  fi
  zip="$OUT/$top-library.zip"
  if [ -f "$zip" ]; then
    listing "$zip" >"$PK/win$bits-library.list"
    expect_in "$zip" "$PK/win$bits-library.list" "${library_files[@]/#$top/$top-library}"
    expect_not_in "$zip" "$PK/win$bits-library.list" 'mlgtool\.exe$' '/licenses/' 'QVRlangWToolTargets'
  else
    fail "no $(basename "$zip")"
  fi
done
# Nothing in them names the directories they were built in, as paths or as
# symbol names made of them (dlltool's, with "_" for every other character).
mangled=$(printf %s "$BUILD" | tr -c 'A-Za-z0-9' '_')
for f in "$OUT"/*.deb "$OUT"/*.zip "$OUT"/*linux*.tar.gz; do
  if (case "$f" in *.deb) dpkg-deb --fsys-tarfile "$f" | tar -xOf - ;; *.zip) unzip -p "$f" ;; *) tar -xzOf "$f" ;; esac) \
       | grep -aqF -e "$ROOT" -e "$BUILD" -e "$mangled"; then
    fail "$(basename "$f") holds the path of this tree or its build directory"
  fi
done

echo "== lintian"
if lintian --fail-on error,warning --display-info "${debs[@]}" >"$PK/lintian.log" 2>&1; then
  grep -v 'root privileges' "$PK/lintian.log" || true
  echo "lintian: no errors, no warnings ($(grep -c '^I:' "$PK/lintian.log" || true) notes)"
else
  cat "$PK/lintian.log"; fail "lintian"
fi

echo "== symbols and dpkg-shlibdeps"
# dpkg-shlibdeps takes the shlibs and symbols of packages from
# debian/<package>/DEBIAN, as in a source package's build.
sd="$PK/shlibdeps"; mkdir -p "$sd/debian/host/usr/bin" "$sd/debian/host/DEBIAN"
dpkg-deb -R "$OUT/libqvrlangw${MAJOR}_${VERSION}_${arch}.deb" "$sd/debian/libqvrlangw$MAJOR"
so="$sd/debian/libqvrlangw$MAJOR/$lib/libqvrlangw.so.$VERSION"
if ! dpkg-gensymbols -q -c4 -v"$VERSION" -p"libqvrlangw$MAJOR" -P"$sd/debian/libqvrlangw$MAJOR" -e"$so" \
     -I"$sd/debian/libqvrlangw$MAJOR/DEBIAN/symbols" -O"$sd/symbols.now" >"$sd/gensymbols.log" 2>&1; then
  cat "$sd/gensymbols.log"; fail "the symbols file does not list the library's exports"
fi
printf 'Source: host\n\nPackage: host\nArchitecture: any\n' >"$sd/debian/control"
if cc -std=c11 -Wall -Wextra -Werror -o "$sd/debian/host/usr/bin/host" "$ROOT/tests/downstream/host.c" \
     -I"$root/usr/include" -L"$root/$lib" -lqvrlangw \
   && deps=$(cd "$sd" && dpkg-shlibdeps -O -e debian/host/usr/bin/host -l"$root/$lib" 2>"$sd/shlibdeps.log"); then
  echo "dpkg-shlibdeps: $deps"
  grep -q "libqvrlangw$MAJOR (>= $MAJOR.0.0)" <<<"$deps" || fail "dpkg-shlibdeps does not name libqvrlangw$MAJOR: $deps"
  # dpkg-shlibdeps 1.21 says "binaries to analyze should already be
  # installed in their package's directory" whenever a library comes from
  # another package's build tree (it has lost the binary's name by then);
  # every other warning counts.
  ! grep -v "should already be installed in their package's directory" "$sd/shlibdeps.log" | grep -q warning \
    || { cat "$sd/shlibdeps.log"; fail "dpkg-shlibdeps warns"; }
else
  cat "$sd/shlibdeps.log" 2>/dev/null; fail "dpkg-shlibdeps on a host built against the packages"
fi

echo "== downstream projects and the examples"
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
if cmake -S "$ROOT/tests/downstream" -B "$ds" -G Ninja -DQVR_FROM=package -DCMAKE_PREFIX_PATH="$devroot/usr" \
     -DQVR_SAMPLE_MLG="$devroot/$doc/examples/sample.mlg" >"$ds.log" 2>&1 \
   && cmake --build "$ds" >>"$ds.log" 2>&1 \
   && LD_LIBRARY_PATH="$devroot/$lib" "$ds/out/host" "$ds/out/sample.mlg" | grep -q "host: ok"; then
  echo "downstream project against libqvrlangw$MAJOR and libqvrlangw-dev alone: ok"
else
  tail -n 20 "$ds.log"; fail "downstream project against libqvrlangw$MAJOR and libqvrlangw-dev alone"
fi

# The packaged example, as a newcomer builds and runs it: its texts must be
# those mlgtool reads from the same sample.mlg. The sample's languages by ID,
# in the order of its INI file's positions.
ids=(1033 1031 1041 1049)
expected="$PK/example.expected"
for position in "${!ids[@]}"; do
  line="language ${ids[$position]}:"
  for number in 1 2 3 4; do
    line+=" $(LD_LIBRARY_PATH="$root/$lib" "$root/usr/bin/mlgtool" get "$devroot/$doc/examples/sample.mlg" "$number" --lang "$position")"
  done
  echo "$line"
done >"$expected"
check_example() {  # name, output file
  if cmp -s "$expected" "$2"; then
    echo "$1: ok"
  else
    diff "$expected" "$2" || true; fail "$1"
  fi
}
ex="$PK/example-linux"
if cmake -S "$devroot/$doc/examples" -B "$ex" -G Ninja -DCMAKE_PREFIX_PATH="$devroot/usr" >"$ex.log" 2>&1 \
   && cmake --build "$ex" >>"$ex.log" 2>&1 \
   && LD_LIBRARY_PATH="$devroot/$lib" "$ex/example_host" "$ex/sample.mlg" "$ex/QVRLANG.INI" >"$ex.out" 2>&1; then
  check_example "the example from libqvrlangw-dev" "$ex.out"
else
  tail -n 20 "$ex.log"; cat "$ex.out" 2>/dev/null; fail "the example from libqvrlangw-dev"
fi
for bits in 32 64; do
  if [ "$bits" = 64 ]; then arch_w=x86_64; else arch_w=i686; fi
  unpacked="$PK/win$bits-library"; ex="$PK/example-win$bits"
  rm -rf "$unpacked"; mkdir -p "$unpacked"
  (cd "$unpacked" && unzip -q "$OUT/QVRlangW-$VERSION-win$bits-library.zip")
  prefix="$unpacked/QVRlangW-$VERSION-win$bits-library"
  use_wine "$bits"
  # The DLL and QVRLANG.INI lie beside the program: the library reads the
  # INI file beside itself.
  if cmake -S "$prefix/examples" -B "$ex" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-$arch_w.cmake" \
       -DCMAKE_PREFIX_PATH="$prefix" >"$ex.log" 2>&1 \
     && cmake --build "$ex" >>"$ex.log" 2>&1 \
     && (cd "$ex" && wine example_host.exe sample.mlg) 2>&1 | tr -d '\r' >"$ex.out"; then
    check_example "the example from QVRlangW-$VERSION-win$bits-library.zip under Wine" "$ex.out"
  else
    tail -n 20 "$ex.log"; cat "$ex.out" 2>/dev/null; fail "the example from the win$bits library ZIP"
  fi
  wineserver -k 2>/dev/null || true
done

echo "== the corresponding source"
src="$PK/source-check"; rm -rf "$src"; mkdir -p "$src"
tar -xzf "$OUT/QVRlangW-$VERSION-source.tar.gz" -C "$src"
for source in "${debian_sources[@]}"; do
  dsc=$(ls "$src/QVRlangW-$VERSION-source/debian/${source%%=*}_${source#*=}.dsc" 2>/dev/null) \
    || { fail "the source archive has no .dsc of $source"; continue; }
  # Every file the .dsc names, with its SHA-256.
  if ! (cd "$(dirname "$dsc")" && awk '/^Checksums-Sha256:/{on=1;next} /^[^ ]/{on=0} on&&NF==3{print $1"  "$3}' "$dsc" \
         | sha256sum --quiet -c -); then
    fail "the source archive's $source does not match its .dsc"
  fi
done
for f in CMakeLists.txt scripts/package.sh src/platform/posix/qvrlangw.map .source-date-epoch; do
  [ -e "$src/QVRlangW-$VERSION-source/QVRlangW-$VERSION/$f" ] || fail "the source archive has no $f"
done
[ ${#debian_sources[@]} -ge 3 ] || fail "the Windows builds named ${#debian_sources[@]} Debian source packages, not 3"

# ---- reproducibility ----------------------------------------------------------

if [ "$REBUILD" != 0 ]; then
  echo "== the packages again, from the source archive, elsewhere, later"
  again="$PK/again"
  tree="$again/QVRlangW-$VERSION-source/QVRlangW-$VERSION"
  mkdir -p "$again"
  tar -xzf "$OUT/QVRlangW-$VERSION-source.tar.gz" -C "$again"
  mkdir -p "$tree/build"
  ln -s "$(realpath "$BUILD/deps")" "$tree/build/deps"  # the libraries built for mlgtool.exe, once
  start=$(date +%s)
  if (umask 077 && TZ=Pacific/Kiritimati QVR_PACKAGE_CHECKS=0 QVR_DEBIAN_SOURCES="$DEBIAN_SOURCES" \
        QVR_BUILD_DIR= "$tree/scripts/package.sh") >"$again.log" 2>&1; then
    echo "second build: $(( $(date +%s) - start )) s"
    for f in "$OUT"/*; do
      other="$tree/build/packages/$(basename "$f")"
      if cmp -s "$f" "$other"; then
        echo "  same bytes: $(basename "$f")"
      else
        fail "not reproducible: $(basename "$f")"
        diffoscope --text "$PK/$(basename "$f").diffoscope.txt" "$f" "$other" >/dev/null 2>&1 || true
        head -n 60 "$PK/$(basename "$f").diffoscope.txt" 2>/dev/null || echo "  (no diffoscope output; $other missing?)"
      fi
    done
    [ "$(ls "$OUT" | wc -l)" = "$(ls "$tree/build/packages" | wc -l)" ] || fail "the second build made other files"
  else
    tail -n 30 "$again.log"; fail "the second build"
  fi
fi

echo
ls -l "$OUT"
if [ ${#failed[@]} -ne 0 ]; then
  echo "package: FAILED: ${#failed[@]} check(s)"
  exit 1
fi
echo "package: all packages made and checked"
