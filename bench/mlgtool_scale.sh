#!/usr/bin/env bash
# How mlgtool's commands grow with the catalog: each command on generated
# catalogs of 20 languages and N texts (default 5,000 and 60,000), with its
# time and peak memory, the time per text, and how the largest size compares
# with the smallest (a command linear in its input grows as the text count
# does). msgfmt reading the same PO file is the baseline of po-import, in the
# same run.
#
# Usage: bench/mlgtool_scale.sh [MLGTOOL] [N...]
#   MLGTOOL defaults to build/native/bin/mlgtool (or $MLGTOOL).
#   CALLGRIND=1 also counts each command's instructions under valgrind's
#   callgrind (the stable figure on a busy machine; some minutes).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
TOOL="${1:-${MLGTOOL:-$ROOT/build/native/bin/mlgtool}}"
shift || true
SIZES=("$@")
[ ${#SIZES[@]} -eq 0 ] && SIZES=(5000 60000)
LANGS=20
[ -x "$TOOL" ] || { echo "no mlgtool at $TOOL (build it first)" >&2; exit 2; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# The source: numbered texts of 1 to 6 words (some with "%s"), the same
# placeholders in every language, so that check finds nothing to report.
generate() {  # n
  awk -v n="$1" -v langs="$LANGS" 'BEGIN {
    srand(7)
    nw = split("alpha beta gamma delta file open save close print copy paste size name value line text word \
über größe café naïve façade", w, " ")
    printf "id,aux,0"; for (l = 1; l < langs; ++l) printf ",%d", l; printf "\r\n"
    for (i = 0; i < n; ++i) {
      printf "%d,0", i; ph = rand() < 0.1
      for (l = 0; l < langs; ++l) {
        len = 1 + int(rand() * 6); t = ""
        for (k = 0; k < len; ++k) t = t (k ? " " : "") w[1 + int(rand() * nw)]
        printf ",%s%s%s", (l ? "L" l " " : ""), t, (ph ? " %s" : "")
      }
      printf "\r\n"
    }
  }'
}

ini() {
  printf '[main]\r\nNumberLangs=%d\r\nDefaultLanguage=0\r\n' "$LANGS"
  for ((l = 0; l < LANGS; ++l)); do printf '[Lang%03d]\r\nNAME=%d\r\nID=%d\r\nACP=1252\r\n' $l $l $((1000 + l)); done
}

# Seconds and peak KiB of a command (its output thrown away).
measure() {  # label n command...
  local label="$1" n="$2"; shift 2
  local out="$WORK/measure"
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f "%e %M" -o "$out" "$@" >/dev/null 2>&1 || true
  else
    local start end; start=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; end=$(date +%s.%N)
    echo "$(echo "$end - $start" | bc) 0" >"$out"
  fi
  read -r secs kib <"$out"
  local ir=0
  if [ "${CALLGRIND:-0}" = 1 ]; then
    valgrind --tool=callgrind --callgrind-out-file="$WORK/cg.out" "$@" >/dev/null 2>&1 || true
    ir=$(awk '/^(summary|totals):/ { print $2; exit }' "$WORK/cg.out")
  fi
  printf '%s %s %s %s %s\n' "$label" "$n" "$secs" "$kib" "$ir" >>"$WORK/results"
}

ini >"$WORK/langs.ini"
for n in "${SIZES[@]}"; do
  d="$WORK/$n"; mkdir -p "$d"
  generate "$n" >"$d/src.csv"
  measure build "$n" "$TOOL" build "$d/src.csv" --ini "$WORK/langs.ini" -o "$d/app.mlg"
  measure "check --ini" "$n" "$TOOL" check "$d/app.mlg" --ini "$WORK/langs.ini"
  measure dump "$n" "$TOOL" dump "$d/app.mlg" -o "$d/back.csv"
  measure stats "$n" "$TOOL" stats "$d/app.mlg"
  measure po-export "$n" "$TOOL" po-export "$d/app.mlg" --lang 1 -o "$d/de.po"
  measure po-import "$n" "$TOOL" po-import "$d/de.po" --into "$d/app.mlg" -o "$d/again.mlg"
  measure "msgfmt (baseline)" "$n" msgfmt -o /dev/null "$d/de.po"
  cmp -s "$d/again.mlg" "$d/app.mlg" || echo "po-import at $n did not give the file back" >&2
  echo "$n texts: $(stat -c %s "$d/app.mlg") bytes of MLG, $(stat -c %s "$d/de.po") bytes of PO" >&2
done

small="${SIZES[0]}"; large="${SIZES[${#SIZES[@]}-1]}"
awk -v small="$small" -v large="$large" '
  { key = $1; for (i = 2; i <= NF - 4; ++i) key = key " " $i
    n = $(NF - 3); t[key, n] = $(NF - 2); m[key, n] = $(NF - 1); ir[key, n] = $NF; sizes[n] = 1
    if (!(key in seen)) { seen[key] = 1; order[++k] = key } }
  END {
    printf "%-18s %8s %9s %10s %9s %12s %8s %9s\n", "command", "texts", "seconds", "peak MiB", "us/text", \
           "Ir/text", "time x", "Ir x"
    for (i = 1; i <= k; ++i) {
      c = order[i]
      for (s in sizes) {
        tr = t[c, small] > 0 ? sprintf("%.1f", t[c, s] / t[c, small]) : "-"
        irr = ir[c, small] > 0 ? sprintf("%.1f", ir[c, s] / ir[c, small]) : "-"
        irt = ir[c, s] > 0 ? sprintf("%.0f", ir[c, s] / s) : "-"
        printf "%-18s %8d %9.2f %10.1f %9.1f %12s %8s %9s\n", c, s, t[c, s], m[c, s] / 1024, 1e6 * t[c, s] / s, \
               irt, tr, irr
      }
    }
    printf "(x: against %d texts; a command linear in its input grows %.0f times)\n", small, large / small
    if (t["po-import", large] > 0 && t["msgfmt (baseline)", large] > 0)
      printf "po-import / msgfmt at %d texts: %.1fx\n", large, t["po-import", large] / t["msgfmt (baseline)", large]
  }' "$WORK/results"
