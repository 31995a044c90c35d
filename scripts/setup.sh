#!/usr/bin/env bash
# Installs what the build, the tests and the demo need on a Debian machine.
# Quick when everything is already there. Needs root (or sudo) to install.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config          # native build
  clang libclang-rt-14-dev                   # sanitizer and fuzz builds
  googletest                                 # test framework, built from source
  libbenchmark-dev                           # benchmarks
  g++-mingw-w64-i686 binutils-mingw-w64-i686 # the 32-bit Windows DLL (both thread models); tools/cpdump, tools/iniprobe
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 # the 64-bit Windows DLL
  wine wine32:i386 wine64 xvfb xauth         # running the Windows tests, 32- and 64-bit; the dumpers and the INI probe
  llvm lld                                   # QVRlangW.lib (llvm-dlltool); MSVC-ABI hosts (clang-cl, lld-link)
  dpkg-dev                                   # the .deb packages (dpkg-shlibdeps)
  libcli11-dev libgettextpo-dev libcsv-dev   # mlgtool
  nlohmann-json3-dev                         # mlgtool: JSON output
  libxml2-dev                                # mlgtool: XLIFF files, the HTML report
  zlib1g-dev libz-mingw-w64-dev              # mlgtool: the HTML report's compressed texts (Linux; Windows, static)
  libxml2-utils                              # xmllint, to validate the XLIFF files mlgtool writes
  chromium fonts-dejavu-core fonts-wqy-microhei # headless browser (and fonts, CJK too) that opens mlgtool's HTML report in the tests
  gettext                                    # msgfmt, to check the PO files mlgtool writes
  translate-toolkit                          # pocount, pofilter, xliff2po: judges of mlgtool's PO and XLIFF files
  valgrind                                   # leak checks
  linux-perf                                 # profiling the fuzz targets and benchmarks (perf record)
  python3                                    # the INI probe's generator (tools/iniprobe/gen_corpus.py) and its check
  unicode-cldr-core                          # CLDR's plural rules: the source of include/QVRlangW_plural.h (tools/plural)
  libicu-dev                                 # tests: ICU evaluates CLDR's rule texts, the judge of the plural tables
  dpkg-dev make                              # apt-get source, configure and make: mlgtool.exe's libraries
  lintian                                    # judges the .deb packages (scripts/package.sh)
  diffoscope-minimal                         # shows what differs when two package builds are not the same bytes
  tzdata                                     # the second package build runs in another time zone
  zip unzip                                  # the ZIP packages made again in a fixed order (cmake/cpack-normalize.cmake)
)

# Debian ships libcsv and libgettextpo for Linux only; the Windows build of
# mlgtool compiles them from Debian's source packages (apt-get source), which
# needs deb-src entries for the same archives as the binary ones.
DEB_SOURCES=/etc/apt/sources.list.d/debian.sources
DEB_SRC_SOURCES=/etc/apt/sources.list.d/debian-src.sources
need_src=0
if [ -f "$DEB_SOURCES" ] && [ ! -f "$DEB_SRC_SOURCES" ] && ! grep -qs '^Types:.*deb-src' "$DEB_SOURCES"; then
  need_src=1
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ $need_src -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ $need_src -eq 1 ]; then
  echo "setup: adding deb-src entries ($DEB_SRC_SOURCES)"
  sed -e 's/^Types:.*/Types: deb-src/' "$DEB_SOURCES" | $SUDO tee "$DEB_SRC_SOURCES" >/dev/null
fi
[ ${#missing[@]} -eq 0 ] && { $SUDO apt-get update -qq; exit 0; }
echo "setup: installing ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
