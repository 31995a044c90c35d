#!/usr/bin/env bash
# Remakes tests/posix/data/ini-probe byte for byte: the cases and their files
# from gen_corpus.py, then observed-wine-<version>.txt from the probe run
# under Wine (run.sh). Run as root, as the committed run was, so that the
# read-only cases are observed as an unprivileged user too; with Wine 8.0 and
# the same table the files come out unchanged. After an edit of the table or
# an upgrade of Wine, review the diff: the POSIX INI layer is held against
# these answers (tests/posix/ini_corpus_test.cpp).
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
DATA="$HERE/../../tests/posix/data/ini-probe"
python3 "$HERE/gen_corpus.py" "$DATA"
version="$(wine --version | sed -e 's/^wine-//' -e 's/ .*//')"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
INI_PROBE_DATA="$DATA" "$HERE/run.sh" >"$out"
cat "$out" >"$DATA/observed-wine-$version.txt"
trap - EXIT
echo "iniprobe: $(grep -vc '^#' "$DATA/observed-wine-$version.txt") answers written to tests/posix/data/ini-probe/observed-wine-$version.txt"
