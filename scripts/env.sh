# Shared settings of the build scripts (sourced, not run).
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QVR_BUILD_DIR:-$ROOT/build}"
JOBS="${QVR_JOBS:-$(nproc)}"
export WINEPREFIX="${QVR_WINEPREFIX:-$BUILD/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32
# Wine picks the ANSI code page from the locale: 1252 for the tests.
export LANG=C.UTF-8

configure_native() {  # dir, extra cmake args...
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# The Windows builds share the libraries they compile for mlgtool.exe
# (cmake/MlgtoolDeps.cmake), one copy per architecture.
configure_win32() {  # dir, extra cmake args...
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" -DQVRLANGW_DEPS_DIR="$BUILD/deps" "$@" >/dev/null
}

configure_win64() {  # dir, extra cmake args...
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-x86_64.cmake" -DQVRLANGW_DEPS_DIR="$BUILD/deps" "$@" >/dev/null
}

wine_prefix() {  # makes the Wine prefix once
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1 || true
    wineserver -w || true
  fi
}

use_wine() {  # 32 or 64: selects the Wine prefix of that architecture (made once)
  if [ "$1" = 64 ]; then
    export WINEARCH=win64 WINEPREFIX="${QVR_WINEPREFIX64:-$BUILD/wineprefix64}"
  else
    export WINEARCH=win32 WINEPREFIX="${QVR_WINEPREFIX:-$BUILD/wineprefix}"
  fi
  wine_prefix
}
