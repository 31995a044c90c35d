#!/usr/bin/env bash
# Holds tests/posix/data/ini-probe against its sources (the suite runs it):
#   check.sh corpus     gen_corpus.py writes exactly the committed cases.tsv
#                       and corpus/ (needs python3)
#   check.sh observed   the probe, run under Wine over the committed corpus,
#                       answers exactly what observed-wine-<version>.txt holds
#                       for this Wine (needs the 32-bit MinGW compiler and
#                       Wine). Not as root, the unprivileged pass and the line
#                       naming the user are left out of the comparison.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
DATA="$HERE/../../tests/posix/data/ini-probe"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
case "${1:-}" in
  corpus)
    python3 "$HERE/gen_corpus.py" "$work"
    diff -r "$DATA/corpus" "$work/corpus" && cmp "$DATA/cases.tsv" "$work/cases.tsv" \
      || { echo "iniprobe: the committed corpus is not what gen_corpus.py writes (run tools/iniprobe/remake.sh)" >&2; exit 1; }
    echo "iniprobe: cases.tsv and $(ls "$work/corpus" | wc -l) corpus files are gen_corpus.py's"
    ;;
  observed)
    version="$(wine --version | sed -e 's/^wine-//' -e 's/ .*//')"
    expected="$DATA/observed-wine-$version.txt"
    [ -f "$expected" ] || { echo "iniprobe: no observed answers for Wine $version (run tools/iniprobe/remake.sh)" >&2; exit 1; }
    # A prefix of the probe's own (INI_PROBE_WINEPREFIX, see run.sh): run.sh
    # waits for its Wine server to end, which a prefix shared with tests
    # running meanwhile would put off.
    INI_PROBE_DATA="$DATA" "$HERE/run.sh" >"$work/observed.txt"
    if [ "$(id -u)" = 0 ]; then
      cp "$expected" "$work/expected.txt"
    else
      grep -v -e '^# host ' -e '@uid' "$expected" >"$work/expected.txt"
      grep -v -e '^# host ' "$work/observed.txt" >"$work/observed.tmp" && mv "$work/observed.tmp" "$work/observed.txt"
    fi
    diff "$work/expected.txt" "$work/observed.txt" \
      || { echo "iniprobe: Wine $version answers otherwise than observed-wine-$version.txt" >&2; exit 1; }
    echo "iniprobe: $(grep -vc '^#' "$work/observed.txt") answers as observed"
    ;;
  *) echo "usage: check.sh corpus|observed" >&2; exit 2 ;;
esac
