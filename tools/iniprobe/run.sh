#!/usr/bin/env bash
# Rebuilds the INI probe, lays out the corpus, runs every case under wine and
# prints one line per case:  <case> | <input summary> | <observed result>
#
# Needs: i686-w64-mingw32-g++ and wine (32-bit), from scripts/setup.sh.
# Python is not needed: the corpus and cases.tsv are committed in
# tests/posix/data/ini-probe (gen_corpus.py writes them; remake.sh runs both).
#
# When run as root (as on this machine) a second, unprivileged pass repeats
# the read-only cases as uid 65534 ("nobody"), because root ignores missing
# write permission and so cannot show what a read-only file does. Those lines
# carry the suffix "@uid65534".
#
# Environment knobs:
#   INI_PROBE_DATA               the cases and their corpus (default
#                                tests/posix/data/ini-probe of this tree)
#   INI_PROBE_WINEPREFIX         prefix for the main pass
#                                (default /tmp/ini-probe-wineprefix)
#   INI_PROBE_WINEPREFIX_NOBODY  prefix for the unprivileged pass
#                                (default /tmp/ini-probe-wineprefix-nobody)
#   INI_PROBE_LANG               locale handed to wine (default en_US.UTF-8,
#                                so that the ANSI code page is 1252)
#   INI_PROBE_SKIP_UNPRIV=1      skip the unprivileged pass
# A prefix is created on first use, which takes some seconds.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
DATA="${INI_PROBE_DATA:-$HERE/../../tests/posix/data/ini-probe}"
CASES="$DATA/cases.tsv"
CORPUS="$DATA/corpus"
PREFIX_MAIN="${INI_PROBE_WINEPREFIX:-/tmp/ini-probe-wineprefix}"
PREFIX_NOBODY="${INI_PROBE_WINEPREFIX_NOBODY:-/tmp/ini-probe-wineprefix-nobody}"
WLANG="${INI_PROBE_LANG:-en_US.UTF-8}"
NOBODY_UID=65534

WORK="$(mktemp -d /tmp/ini-probe-work.XXXXXX)"
cleanup() {
    chmod -R u+w "$WORK" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

# wine with a fixed environment; the locale goes to wine only (via env), so
# the shell itself never tries to switch to a locale that may not be installed.
WENV=(env -u DISPLAY -u WAYLAND_DISPLAY WINEDEBUG=-all
      "WINEDLLOVERRIDES=mscoree,mshtml=" "LANG=$WLANG" "LC_ALL=$WLANG")

to_win() { printf 'Z:%s' "${1//\//\\}"; }

# --- build -------------------------------------------------------------------
i686-w64-mingw32-g++ -std=c++17 -O1 -static -municode -Wall \
    -o "$WORK/probe.exe" "$HERE/probe.cpp"

# --- lay out the files of the cases in table $1 under directory $2 ----------
# (windows dir of the prefix is $3)
layout() {
    local table="$1" dir="$2" windir="$3"
    mkdir -p "$dir/sub" "$dir/rodir"
    while IFS=$'\t' read -r name op prep _rest; do
        case "$name" in ''|'#'*) continue ;; esac
        local src="$CORPUS/$name.ini"
        case "$prep" in
            file|ro_attr|ro_chmod|dotrel|fwdslash|cwd_bare) cp "$src" "$dir/" ;;
            ro_dir) cp "$src" "$dir/rodir/" ;;
            subrel) cp "$src" "$dir/sub/" ;;
            windir_bare) cp "$src" "$windir/$name.ini" ;;
            windir_bare_new) rm -f "$windir/$name.ini" ;;
            missing|missingdir|emptypath|dirpath) ;;
            *) echo "unknown prep '$prep' for case $name" >&2; exit 1 ;;
        esac
        if [ "$prep" = cwd_bare ]; then rm -f "$windir/$name.ini"; fi
    done < "$table"
}

# make read-only what the cases in table $1 (under $2) want read-only
protect() {
    local table="$1" dir="$2"
    while IFS=$'\t' read -r name op prep _rest; do
        [ "$prep" = ro_chmod ] && chmod a-w "$dir/$name.ini"
    done < "$table"
    chmod a-w "$dir/rodir"
}

# remove what bare-name cases of table $1 left in windows dir $2
unlayout_windir() {
    while IFS=$'\t' read -r name op prep _rest; do
        case "$prep" in windir_bare|windir_bare_new|cwd_bare) rm -f "$2/$name.ini" ;; esac
    done < "$1"
}

count_rows() { grep -c -v -e '^#' -e '^$' "$1" || true; }

# --- main pass (current user) -------------------------------------------------
if [ ! -f "$PREFIX_MAIN/system.reg" ]; then
    "${WENV[@]}" WINEPREFIX="$PREFIX_MAIN" wineboot --init >/dev/null 2>&1 || true
    "${WENV[@]}" WINEPREFIX="$PREFIX_MAIN" wineserver -w || true
fi
CASEDIR="$WORK/cases"
layout "$CASES" "$CASEDIR" "$PREFIX_MAIN/drive_c/windows"
protect "$CASES" "$CASEDIR"
expected=$(count_rows "$CASES")

echo "# host | uid $(id -u) ($(id -un)); root ignores chmod a-w on Linux, see the @uid$NOBODY_UID lines | LANG=$WLANG"
out="$WORK/out.txt"
(cd "$CASEDIR" && "${WENV[@]}" WINEPREFIX="$PREFIX_MAIN" wine "$WORK/probe.exe" \
    "$(to_win "$CASES")" "$(to_win "$CASEDIR")") 2>"$WORK/err.txt" | tr -d '\r' >"$out" || true
"${WENV[@]}" WINEPREFIX="$PREFIX_MAIN" wineserver -w || true
unlayout_windir "$CASES" "$PREFIX_MAIN/drive_c/windows"

# --- unprivileged pass for the read-only cases -----------------------------
if [ "$(id -u)" = 0 ] && [ "${INI_PROBE_SKIP_UNPRIV:-0}" != 1 ] \
   && command -v setpriv >/dev/null && getent passwd "$NOBODY_UID" >/dev/null; then
    as_nobody() {
        setpriv --reuid="$NOBODY_UID" --regid="$NOBODY_UID" --clear-groups \
            "${WENV[@]}" HOME="$PREFIX_NOBODY" WINEPREFIX="$PREFIX_NOBODY" "$@"
    }
    UP="$WORK/unpriv"
    mkdir -p "$UP" "$PREFIX_NOBODY"
    chown "$NOBODY_UID:$NOBODY_UID" "$PREFIX_NOBODY"
    awk -F'\t' '$1 !~ /^#/ && ($3 ~ /^ro_/ || $1 == "w_basic_crlf")' "$CASES" >"$UP/cases.tsv"
    layout "$UP/cases.tsv" "$UP/cases" "$PREFIX_NOBODY/drive_c/windows"
    chown -R "$NOBODY_UID:$NOBODY_UID" "$UP"
    protect "$UP/cases.tsv" "$UP/cases"
    chmod 755 "$WORK"
    chmod 644 "$WORK/probe.exe"
    if [ ! -f "$PREFIX_NOBODY/system.reg" ]; then
        as_nobody wineboot --init >/dev/null 2>&1 || true
        as_nobody wineserver -w || true
    fi
    (cd "$UP/cases" && as_nobody wine "$WORK/probe.exe" \
        "$(to_win "$UP/cases.tsv")" "$(to_win "$UP/cases")" "@uid$NOBODY_UID") \
        2>>"$WORK/err.txt" | tr -d '\r' | grep -v '^# env' >>"$out" || true
    as_nobody wineserver -w || true
    expected=$((expected + $(count_rows "$UP/cases.tsv")))
fi

cat "$out"
ran=$(grep -c -v '^#' "$out" || true)
if [ "$ran" -ne "$expected" ]; then
    echo "probe printed $ran case lines, expected $expected" >&2
    cat "$WORK/err.txt" >&2
    exit 1
fi
exit 0
