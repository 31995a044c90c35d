#!/usr/bin/env bash
# Takes the builds of scripts/test.sh as a downstream developer would: installs
# each into a temporary prefix and checks what lies there, then builds and
# runs the project of tests/downstream against it:
#   native   find_package (a C host and a C++ host of QVRlangW.hpp), pkg-config
#            (through CMake and by hand with cc), and
#            add_subdirectory of the source tree under a parent with its own
#            GoogleTest and output directories
#            and the texts project (tests/downstream/texts): qvrlangw_add_texts
#            with Ninja and Unix Makefiles, against the installed mlgtool and
#            against the mlgtool target of a build that adds the source tree;
#            the example application (examples/app) as the README's "Writing
#            an application" builds, runs, checks and scans it
#   win32, win64 (each its Wine prefix)
#            find_package (C and C++ hosts) and pkg-config with MinGW,
#            find_package with clang-cl and lld-link against QVRlangW.lib
#            (/SAFESEH on x86; with the example application's C-interface
#            program), the texts project and the example application with
#            MinGW and the Linux mlgtool
#   readme   what the README hands a user: every file of the tree it names
#            exists, its version is this one, and its FetchContent block,
#            taken from it as written, builds a host against a clone of this
#            repository at the release tag
# Usage: scripts/downstream.sh [native] [win32] [win64] [readme]   (default: all four)
set -euo pipefail
source "$(dirname "$0")/env.sh"

DS="$BUILD/downstream"
SRC="$ROOT/tests/downstream"
SAMPLE_MLG="$BUILD/native/demo/sample.mlg"
failed=()
rm -rf "$DS"; mkdir -p "$DS"

note() { printf -- '--- %s\n' "$*"; }
fail() { echo "downstream: FAILED: $*"; failed+=("$1"); }

expect_files() {  # name prefix files...
  local name="$1" prefix="$2" f; shift 2
  for f in "$@"; do [ -e "$prefix/$f" ] || fail "$name: $f not installed"; done
}

# name, command... : runs the host and wants its "ok" line
run_host() {
  local name="$1" out; shift
  if out=$("$@" 2>&1 | tr -d '\r') && grep -q "host: ok" <<<"$out"; then
    note "$name: $out"
  else
    echo "$out"; fail "$name"
  fi
}

# name, build dir, cmake arguments... : configures and builds tests/downstream
build_downstream() {
  local name="$1" dir="$2"; shift 2
  if ! cmake -S "$SRC" -B "$dir" -G Ninja "$@" >"$dir.log" 2>&1 || ! cmake --build "$dir" >>"$dir.log" 2>&1; then
    tail -n 30 "$dir.log"; fail "$name: configure or build"; return 1
  fi
}

native() {
  local prefix="$DS/native-prefix"
  cmake --install "$BUILD/native" --prefix "$prefix" >/dev/null
  local major; major=$(sed -n 's/^#define QVRLANGW_VERSION_MAJOR //p' "$prefix/include/QVRlangW_version.h")
  expect_files native "$prefix" include/QVRlangW.h include/QVRlangW_version.h include/QVRlangW.hpp \
    include/QVRlangW_plural.h lib/libqvrlangw.so \
    "lib/libqvrlangw.so.$major" lib/cmake/QVRlangW/QVRlangWConfig.cmake \
    lib/cmake/QVRlangW/QVRlangWConfigVersion.cmake lib/pkgconfig/qvrlangw.pc bin/mlgtool \
    share/man/man1/mlgtool.1.gz share/doc/QVRlangW/LICENSE share/doc/QVRlangW/CHANGELOG.md \
    share/doc/QVRlangW/examples/host.c share/doc/QVRlangW/examples/QVRLANG.INI
  local soname; soname=$(readelf -d "$prefix/lib/libqvrlangw.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = "libqvrlangw.so.$major" ] || fail "native: SONAME is '$soname', not libqvrlangw.so.$major"
  [ "$("$prefix/bin/mlgtool" --version)" = "mlgtool $(sed -n 's/^#define QVRLANGW_VERSION_STRING "\(.*\)"/\1/p' \
    "$prefix/include/QVRlangW_version.h")" ] || fail "native: mlgtool --version"

  if build_downstream native-package "$DS/native-package" -DQVR_FROM=package -DCMAKE_PREFIX_PATH="$prefix"; then
    run_host "native, find_package" "$DS/native-package/out/host" "$DS/native-package/out/sample.mlg"
    run_host "native, find_package, C++ (QVRlangW.hpp)" "$DS/native-package/out/host_cpp" \
      "$DS/native-package/out/sample.mlg"
  fi
  if PKG_CONFIG_PATH="$prefix/lib/pkgconfig" build_downstream native-pkgconfig "$DS/native-pkgconfig" \
      -DQVR_FROM=pkgconfig -DQVR_SAMPLE_MLG="$SAMPLE_MLG"; then
    run_host "native, pkg-config (CMake)" "$DS/native-pkgconfig/out/host" "$DS/native-pkgconfig/out/sample.mlg"
  fi
  # By hand, as a Makefile would.
  local flags; flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs qvrlangw)
  # shellcheck disable=SC2086
  if cc -std=c11 -Wall -Wextra -Werror -o "$DS/host-cc" "$SRC/host.c" $flags -Wl,-rpath,"$prefix/lib"; then
    run_host "native, pkg-config (cc)" "$DS/host-cc" "$SAMPLE_MLG"
  else
    fail "native: cc with pkg-config"
  fi
  # add_subdirectory: the library's outputs go where the parent put its own.
  if build_downstream native-subdirectory "$DS/native-subdirectory" -DQVR_FROM=subdirectory \
      -DQVRLANGW_SOURCE_DIR="$ROOT" -DQVR_SAMPLE_MLG="$SAMPLE_MLG"; then
    run_host "native, add_subdirectory" "$DS/native-subdirectory/out/host" "$DS/native-subdirectory/out/sample.mlg"
    "$DS/native-subdirectory/out/parent_test" >/dev/null || fail "native: the parent's own test"
    [ -e "$DS/native-subdirectory/out/libqvrlangw.so.$major" ] || fail "native: the library is not in the parent's output directory"
  fi
  # A parent that sets no output directories: the library's outputs stay in
  # its own binary directory (configured only: the location is known then).
  local own="$DS/native-subdirectory-own"
  if cmake -S "$SRC" -B "$own" -G Ninja -DQVR_FROM=subdirectory -DQVR_PARENT_OUTPUT_DIRS=OFF \
      -DQVRLANGW_SOURCE_DIR="$ROOT" -DQVR_SAMPLE_MLG="$SAMPLE_MLG" >"$own.log" 2>&1; then
    grep -q "^$own/qvrlangw/bin/libqvrlangw.so" "$own/library-location.txt" \
      && note "native, add_subdirectory without the parent's output directories: $(cat "$own/library-location.txt")" \
      || fail "native: without the parent's output directories the library goes to $(cat "$own/library-location.txt")"
  else
    tail -n 20 "$own.log"; fail "native: add_subdirectory without output directories: configure"
  fi
  texts_project native-texts-ninja Ninja -DQVR_FROM=package -DCMAKE_PREFIX_PATH="$prefix"
  texts_project native-texts-make "Unix Makefiles" -DQVR_FROM=package -DCMAKE_PREFIX_PATH="$prefix"
  texts_project native-texts-subdirectory Ninja -DQVR_FROM=subdirectory -DQVRLANGW_SOURCE_DIR="$ROOT"
  photos_app native -DCMAKE_PREFIX_PATH="$prefix"
  # The README's check and scan of its source, with the installed tool.
  local out status=0
  out=$(cd "$ROOT" && "$prefix/bin/mlgtool" check examples/app/photos.csv --ini examples/app/QVRLANG.INI 2>&1) || status=$?
  if [ "$status" = 1 ] && grep -q "photos.csv:3: warning: text 2 is missing in position 2 (Deutsch (Österreich)) .*; build --fill-missing fills it from position 1 (Deutsch) \[missing-text\]" <<<"$out" \
     && grep -q "photos.csv:5: warning: text 4 is missing in position 3 (Русский) .*fills it from position 0 (English)" <<<"$out" \
     && grep -q "photos.csv: 0 errors, 5 warnings$" <<<"$out"; then
    note "native, photos: mlgtool check names the texts the build fills"
  else
    echo "$out"; fail "native, photos: mlgtool check (exit $status)"
  fi
  status=0
  out=$(cd "$ROOT" && "$prefix/bin/mlgtool" scan examples/app/photos.csv --header "$DS/photos-native/photos_texts.h" examples/app/ 2>&1) || status=$?
  if [ "$status" = 0 ] && grep -q "photos.csv: 0 errors, 0 warnings, 0 notes (2 files scanned)" <<<"$out"; then
    note "native, photos: mlgtool scan: $out"
  else
    echo "$out"; fail "native, photos: mlgtool scan (exit $status)"
  fi
  # A text taken out of the source that the code still names: an error.
  status=0
  grep -v "^4,0,IDS_SLIDESHOW," "$ROOT/examples/app/photos.csv" >"$DS/photos-without-4.csv"
  out=$("$prefix/bin/mlgtool" scan "$DS/photos-without-4.csv" --header "$DS/photos-native/photos_texts.h" \
    "$ROOT/examples/app/" 2>&1) || status=$?
  [ "$status" = 2 ] && [ "$(grep -c "IDS_SLIDESHOW .* is used, but .*photos-without-4.csv has no text 4 any more \[unknown-name\]" <<<"$out")" = 2 ] \
    || { echo "$out"; fail "native, photos: mlgtool scan of a source without text 4 (exit $status)"; }
}

# name, cmake arguments... : builds the example application (examples/app)
# as the README does (the default generator) and runs both its programs in
# their directory (under Wine when they are .exe files); each must print
# tests/downstream/photos.expected.
photos_app() {
  local name="photos-$1" dir="$DS/photos-$1"; shift
  local log="$dir.log" program run="" exe="" out
  if ! cmake -S "$ROOT/examples/app" -B "$dir" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" "$@" >"$log" 2>&1 \
     || ! cmake --build "$dir" >>"$log" 2>&1; then
    tail -n 30 "$log"; fail "$name: configure or build"; return
  fi
  [ -e "$dir/photos.exe" ] && run="wine" exe=".exe"
  for program in photos photos_c; do
    if out=$(cd "$dir" && $run "./$program$exe" 2>&1 | tr -d '\r') && diff <(echo "$out") "$SRC/photos.expected" >"$dir.diff"; then
      note "$name: $program prints the texts of four languages, a plural in Russian, filled texts"
    else
      cat "$dir.diff"; fail "$name: $program"
    fi
  done
}

# The time a file was last written, to the nanosecond.
written() { stat -c %y "$1" 2>/dev/null || echo none; }

# name, generator, cmake arguments... : builds tests/downstream/texts (a copy,
# which it then changes) and checks that the MLG file and the header are
# made with the build, made again when the source or the INI file changes,
# and left alone when nothing did. The programs run in out/ (under Wine
# when they are .exe files).
texts_project() {
  local name="$1" generator="$2"; shift 2
  local src="$DS/$name-src" dir="$DS/$name" log="$DS/$name.log"
  rm -rf "$src" "$dir"; cp -r "$SRC/texts" "$src"
  local mlg="$dir/out/texts.mlg" header="$dir/texts_texts.h"
  if ! cmake -S "$src" -B "$dir" -G "$generator" "$@" >"$log" 2>&1 || ! cmake --build "$dir" >>"$log" 2>&1; then
    tail -n 30 "$log"; fail "$name: configure or build"; return
  fi
  local run="" exe=""
  [ -e "$dir/out/app.exe" ] && run="wine" exe=".exe"
  run_host "$name" sh -c "cd '$dir/out' && $run ./app$exe texts.mlg"
  (cd "$dir/out" && $run "./app_cxx$exe") || fail "$name: the C++ form"
  local m0 h0 out; m0=$(written "$mlg"); h0=$(written "$header")
  # Nothing changed: nothing runs.
  out=$(cmake --build "$dir" 2>&1)
  if grep -q "Making" <<<"$out" || [ "$(written "$mlg")" != "$m0" ] || [ "$(written "$header")" != "$h0" ]; then
    echo "$out"; fail "$name: a build with nothing changed made the texts again"
  fi
  [ "$generator" != Ninja ] || grep -q "no work to do" <<<"$out" || { echo "$out"; fail "$name: ninja found work"; }
  # The source touched: both are made again.
  sleep 1; touch "$src/texts.csv"
  cmake --build "$dir" >>"$log" 2>&1 || fail "$name: build after touching the source"
  [ "$(written "$mlg")" != "$m0" ] && [ "$(written "$header")" != "$h0" ] \
    || fail "$name: touching the source did not make both again"
  # The INI file changed: the MLG file again, the header not.
  m0=$(written "$mlg"); h0=$(written "$header")
  sleep 1; printf '; changed\r\n' >>"$src/QVRLANG.INI"
  cmake --build "$dir" >>"$log" 2>&1 || fail "$name: build after changing the INI file"
  [ "$(written "$mlg")" != "$m0" ] && [ "$(written "$header")" = "$h0" ] \
    || fail "$name: a changed INI file should make the MLG file again, and only it"
  # A new text: it is in both, and the host still reads its texts.
  sleep 1; printf '4,0,IDS_NEW,New,Neu,\n' >>"$src/texts.csv"
  cmake --build "$dir" >>"$log" 2>&1 || fail "$name: build after adding a text"
  grep -q "^#define IDS_NEW 4$" "$header" || fail "$name: the header lacks the new text"
  [ "$("$BUILD/native/bin/mlgtool" get "$mlg" 4 --lang 2)" = "Neu" ] || fail "$name: the new text is not filled in French"
  run_host "$name, after the changes" sh -c "cd '$dir/out' && $run ./app$exe texts.mlg"
}

windows() {  # 32 or 64
  local bits="$1" arch triple target
  if [ "$bits" = 64 ]; then arch=x86_64; target=x86_64-pc-windows-msvc; else arch=i686; target=i686-pc-windows-msvc; fi
  triple="$arch-w64-mingw32"
  local prefix="$DS/win$bits-prefix"
  cmake --install "$BUILD/win$bits" --prefix "$prefix" >/dev/null
  expect_files "win$bits" "$prefix" bin/QVRlangW.dll lib/QVRlangW.lib lib/libQVRlangW.dll.a lib/QVRlangW.def \
    include/QVRlangW.h include/QVRlangW_version.h include/QVRlangW.hpp include/QVRlangW_plural.h \
    lib/cmake/QVRlangW/QVRlangWConfig.cmake lib/pkgconfig/qvrlangw.pc share/doc/QVRlangW/LICENSE
  use_wine "$bits"
  local toolchain="$ROOT/cmake/mingw-$arch.cmake"
  if build_downstream "win$bits-package" "$DS/win$bits-package" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DQVR_FROM=package -DCMAKE_PREFIX_PATH="$prefix" -DQVR_SAMPLE_MLG="$SAMPLE_MLG"; then
    run_host "win$bits, MinGW, find_package" sh -c "cd '$DS/win$bits-package/out' && wine host.exe sample.mlg"
    run_host "win$bits, MinGW, find_package, C++ (QVRlangW.hpp)" \
      sh -c "cd '$DS/win$bits-package/out' && wine host_cpp.exe sample.mlg"
  fi
  if PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" build_downstream "win$bits-pkgconfig" "$DS/win$bits-pkgconfig" \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQVR_FROM=pkgconfig -DQVR_SAMPLE_MLG="$SAMPLE_MLG"; then
    run_host "win$bits, MinGW, pkg-config" sh -c "cd '$DS/win$bits-pkgconfig/out' && wine host.exe sample.mlg"
  fi
  if build_downstream "win$bits-msvc" "$DS/win$bits-msvc" -DCMAKE_TOOLCHAIN_FILE="$SRC/clang-cl.cmake" \
      -DQVR_MSVC_TARGET="$target" -DQVR_HOST=msvc -DQVR_FROM=package -DCMAKE_PREFIX_PATH="$prefix" \
      -DQVR_SAMPLE_MLG="$SAMPLE_MLG" -DQVRLANGW_MLGTOOL="$BUILD/native/bin/mlgtool"; then
    grep -q "QVRlangW.lib" "$DS/win$bits-msvc/build.ninja" || fail "win$bits-msvc: not linked with QVRlangW.lib"
    run_host "win$bits, clang-cl + lld-link, QVRlangW.lib" sh -c "cd '$DS/win$bits-msvc/out' && wine host.exe sample.mlg"
    local out
    if out=$(cd "$DS/win$bits-msvc/photos" && wine photos_c.exe 2>&1 | tr -d '\r') \
       && diff <(echo "$out") "$SRC/photos.expected" >"$DS/win$bits-msvc-photos.diff"; then
      note "win$bits, clang-cl + lld-link, QVRlangW.lib: the example's photos_c prints what it should"
    else
      cat "$DS/win$bits-msvc-photos.diff"; fail "win$bits-msvc: the example's photos_c"
    fi
  fi
  # qvrlangw_add_texts in a cross build, with the Linux tool.
  texts_project "win$bits-texts" Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQVR_FROM=package \
    -DCMAKE_PREFIX_PATH="$prefix" -DQVRLANGW_MLGTOOL="$BUILD/native/bin/mlgtool"
  photos_app "win$bits" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$prefix" \
    -DQVRLANGW_MLGTOOL="$BUILD/native/bin/mlgtool"
  wineserver -k 2>/dev/null || true
}

readme() {
  local version; version=$(sed -n 's/^project(QVRlangW VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
  local readme="$ROOT/README.md" name
  # The files of the tree it names: links, and paths in backticks under the
  # tree's top directories (not build outputs, patterns or placeholders).
  grep -qzE "Version[[:space:]]+$version " "$readme" || fail "readme: it does not say \"Version $version\""
  while read -r name; do
    [ -e "$ROOT/$name" ] || fail "readme: names $name, which the tree lacks"
  done < <({ grep -oE '\]\([^)#: ]+\)' "$readme" | sed 's/^](//; s/)$//'
             grep -oE '`(src|include|tools|tests|scripts|cmake|docs|examples|bench|fuzz)/[A-Za-z0-9_./-]*`' "$readme" \
               | tr -d '`'; } | sed 's|/$||' | sort -u)

  # The FetchContent block as the README gives it; only the repository is
  # the user's own: here a clone of this one.
  local work="$DS/readme" block
  mkdir -p "$work"
  block=$(awk '/^```cmake$/{on=1; b=""; next} on&&/^```$/{on=0; if (b ~ /FetchContent_Declare/) print b; next} on{b=b $0 "\n"}' "$readme")
  [ -n "$block" ] || { fail "readme: no cmake block with FetchContent_Declare"; return; }
  grep -q "GIT_TAG *v$version)" <<<"$block" || fail "readme: the FetchContent block does not name v$version"
  git clone -q "$ROOT" "$work/clone" || { fail "readme: git clone of $ROOT"; return; }
  # The release tag: in the clone; a clone without any tag (a shallow CI
  # checkout) gets it on its HEAD here, in this scratch copy only; a clone
  # with tags but not this one fails, since the README would name a tag
  # that does not exist.
  if git -C "$work/clone" rev-parse -q --verify "refs/tags/v$version" >/dev/null; then
    note "readme: the clone holds v$version"
  elif [ -z "$(git -C "$work/clone" tag -l)" ]; then
    git -C "$work/clone" tag "v$version"
    note "readme: the clone holds no tags (a shallow checkout?): v$version made on its HEAD in the scratch clone"
  else
    fail "readme: the repository has tags but no v$version, which the README's FetchContent block names"; return
  fi
  mkdir -p "$work/app"
  cp "$SRC/host.c" "$work/app/"
  {
    echo 'cmake_minimum_required(VERSION 3.21)'
    echo 'project(readme_fetchcontent C)'
    echo 'add_executable(app host.c)'
    sed -E "s|GIT_REPOSITORY +[^ )]+|GIT_REPOSITORY file://$work/clone|" <<<"$block"
    echo "# host.c reads the sample's QVRLANG.INI beside the library."
    echo "add_custom_command(TARGET app POST_BUILD COMMAND \${CMAKE_COMMAND} -E copy"
    echo "  $ROOT/examples/sample/QVRLANG.INI \$<TARGET_FILE_DIR:QVRlangW::QVRlangW>/QVRLANG.INI)"
  } >"$work/app/CMakeLists.txt"
  if cmake -S "$work/app" -B "$work/build" -G Ninja >"$work/build.log" 2>&1 \
     && cmake --build "$work/build" >>"$work/build.log" 2>&1; then
    run_host "readme, FetchContent of v$version" "$work/build/app" "$SAMPLE_MLG"
  else
    tail -n 30 "$work/build.log"; fail "readme: the FetchContent example does not build"
  fi
}

[ $# -eq 0 ] && set -- native win32 win64 readme
for what in "$@"; do
  case "$what" in
    native) native ;;
    win32) windows 32 ;;
    win64) windows 64 ;;
    readme) readme ;;
    *) echo "usage: $0 [native] [win32] [win64] [readme]" >&2; exit 2 ;;
  esac
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "downstream: FAILED: ${failed[*]}"
  exit 1
fi
echo "downstream: all passed"
