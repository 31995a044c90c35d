#!/usr/bin/env bash
# How mlgtool's commands grow with the catalog: each command on generated
# catalogs of 20 languages and N texts (default 5,000 and 60,000), with its
# time and peak memory, the time per text, how the largest size compares
# with the smallest (a command linear in its input grows as the text count
# does), and its peak memory against its budget: twice its input plus its
# output ("mem/budget" at most 1.0; "-process" leaves out what the process
# takes when it reads nothing, which dominates small inputs). msgfmt reading the same PO file is the
# baseline of po-import, in the same run. Then a one-language export of
# catalogs of 5 and 20 languages with the same texts: its memory must not
# grow with the languages it does not export.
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
[ -x "$TOOL" ] || { echo "no mlgtool at $TOOL (build it first)" >&2; exit 2; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# The source: numbered texts of 1 to 6 words (some with "%s"), the same
# placeholders in every language, so that check finds nothing to report.
generate() {  # n langs
  awk -v n="$1" -v langs="$2" 'BEGIN {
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

ini() {  # langs
  printf '[main]\r\nNumberLangs=%d\r\nDefaultLanguage=0\r\n' "$1"
  for ((l = 0; l < $1; ++l)); do printf '[Lang%03d]\r\nNAME=%d\r\nID=%d\r\nACP=1252\r\n' $l $l $((1000 + l)); done
}

bytes() {  # files...: their total size ("-": none)
  local total=0 f
  for f in "$@"; do [ "$f" = - ] || total=$((total + $(stat -c %s "$f" 2>/dev/null || echo 0))); done
  echo "$total"
}

# Seconds and peak KiB of a command (its standard output thrown away), with
# the bytes it read and wrote.
measure() {  # label n "inputs" "outputs" command...
  local label="$1" n="$2" inputs="$3" outputs="$4"; shift 4
  local out="$WORK/measure"
  # shellcheck disable=SC2086
  rm -f $outputs
  /usr/bin/time -f "%e %M" -o "$out" "$@" >/dev/null 2>"$WORK/stderr" || true
  read -r secs kib <"$out"
  local ir=0
  if [ "${CALLGRIND:-0}" = 1 ]; then
    valgrind --tool=callgrind --callgrind-out-file="$WORK/cg.out" "$@" >/dev/null 2>&1 || true
    ir=$(awk '/^(summary|totals):/ { print $2; exit }' "$WORK/cg.out")
  fi
  # shellcheck disable=SC2086
  printf '%s|%s %s %s %s %s %s\n' "$label" "$n" "$secs" "$kib" "$ir" "$(bytes $inputs)" "$(bytes $outputs)" \
    >>"$WORK/results"
}

command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
# The process itself: its peak when it reads nothing.
/usr/bin/time -f "%M" -o "$WORK/base" "$TOOL" --version >/dev/null 2>&1 || true
BASE_KIB=$(cat "$WORK/base")
LANGS=20
ini "$LANGS" >"$WORK/langs.ini"
for n in "${SIZES[@]}"; do
  d="$WORK/$n"; mkdir -p "$d"
  generate "$n" "$LANGS" >"$d/src.csv"
  I="$WORK/langs.ini"
  measure build "$n" "$d/src.csv $I" "$d/app.mlg" "$TOOL" build "$d/src.csv" --ini "$I" -o "$d/app.mlg"
  measure "check mlg" "$n" "$d/app.mlg $I" - "$TOOL" check "$d/app.mlg" --ini "$I"
  measure "check csv" "$n" "$d/src.csv $I" - "$TOOL" check "$d/src.csv" --ini "$I"
  measure dump "$n" "$d/app.mlg" "$d/back.csv" "$TOOL" dump "$d/app.mlg" -o "$d/back.csv"
  measure "stats mlg" "$n" "$d/app.mlg" - "$TOOL" stats "$d/app.mlg"
  measure "stats csv" "$n" "$d/src.csv" - "$TOOL" stats "$d/src.csv"
  measure "po-export mlg" "$n" "$d/app.mlg" "$d/de.po" "$TOOL" po-export "$d/app.mlg" --lang 1 -o "$d/de.po"
  measure "po-export csv" "$n" "$d/src.csv" "$d/de2.po" "$TOOL" po-export "$d/src.csv" --lang 1 -o "$d/de2.po"
  measure "po-import mlg" "$n" "$d/de.po $d/app.mlg" "$d/again.mlg" \
    "$TOOL" po-import "$d/de.po" --into "$d/app.mlg" -o "$d/again.mlg"
  measure "po-import csv" "$n" "$d/de.po $d/src.csv" "$d/again.csv" \
    "$TOOL" po-import "$d/de.po" --into "$d/src.csv" -o "$d/again.csv"
  measure "msgfmt (baseline)" "$n" "$d/de.po" - msgfmt -o /dev/null "$d/de.po"
  measure "xliff-export" "$n" "$d/app.mlg" "$d/de.xlf" "$TOOL" xliff-export "$d/app.mlg" --lang 1 -o "$d/de.xlf"
  measure "xliff-import" "$n" "$d/de.xlf $d/app.mlg" "$d/again-x.mlg" \
    "$TOOL" xliff-import "$d/de.xlf" --into "$d/app.mlg" -o "$d/again-x.mlg"
  measure pseudo "$n" "$d/src.csv" "$d/pseudo.csv" "$TOOL" pseudo "$d/src.csv" -o "$d/pseudo.csv"
  measure track "$n" "$d/src.csv" "$d/tracked.csv" "$TOOL" track "$d/src.csv" -o "$d/tracked.csv"
  measure get "$n" "$d/app.mlg" - "$TOOL" get "$d/app.mlg" 7 --lang 3
  cmp -s "$d/again.mlg" "$d/app.mlg" || echo "po-import at $n did not give the file back" >&2
  cmp -s "$d/again-x.mlg" "$d/app.mlg" || echo "xliff-import at $n did not give the file back" >&2
  echo "$n texts: $(stat -c %s "$d/src.csv") bytes of CSV, $(stat -c %s "$d/app.mlg") bytes of MLG," \
       "$(stat -c %s "$d/de.po") bytes of PO" >&2
done

small="${SIZES[0]}"; large="${SIZES[${#SIZES[@]}-1]}"
awk -v small="$small" -v large="$large" -v base="$BASE_KIB" '
  { split($0, part, "|"); key = part[1]; split(part[2], f, " ")
    n = f[1]; t[key, n] = f[2]; m[key, n] = f[3]; ir[key, n] = f[4]; in_[key, n] = f[5]; out[key, n] = f[6]
    sizes[n] = 1
    if (!(key in seen)) { seen[key] = 1; order[++k] = key } }
  END {
    printf "%-18s %6s %8s %9s %8s %11s %7s %7s %10s %10s\n", "command", "texts", "seconds", "peak MiB", "us/text", \
           "Ir/text", "time x", "Ir x", "mem/budget", "-process"
    for (i = 1; i <= k; ++i) {
      c = order[i]
      for (s in sizes) {
        tr = t[c, small] > 0 ? sprintf("%.1f", t[c, s] / t[c, small]) : "-"
        irr = ir[c, small] > 0 ? sprintf("%.1f", ir[c, s] / ir[c, small]) : "-"
        irt = ir[c, s] > 0 ? sprintf("%.0f", ir[c, s] / s) : "-"
        budget = 2 * in_[c, s] + out[c, s]
        mb = budget > 0 ? sprintf("%.2f", m[c, s] * 1024 / budget) : "-"
        mp = budget > 0 ? sprintf("%.2f", (m[c, s] - base) * 1024 / budget) : "-"
        printf "%-18s %6d %8.2f %9.1f %8.1f %11s %7s %7s %10s %10s\n", c, s, t[c, s], m[c, s] / 1024, \
               1e6 * t[c, s] / s, irt, tr, irr, mb, mp
      }
    }
    printf "(x: against %d texts; a command linear in its input grows %.0f times;\n", small, large / small
    printf " mem/budget: peak memory / (2 x input + output), the process itself included;\n"
    printf " -process: the same without the %.1f MiB the process takes when it reads nothing)\n", base / 1024
    if (t["po-import mlg", large] > 0 && t["msgfmt (baseline)", large] > 0)
      printf "po-import / msgfmt at %d texts: %.1fx\n", large, t["po-import mlg", large] / t["msgfmt (baseline)", large]
  }' "$WORK/results"

# A one-language export does not grow with the other languages. (Its
# budget of twice the input does: the input is the whole catalog.)
n="$large"; : >"$WORK/results"
for langs in 5 20; do
  d="$WORK/l$langs"; mkdir -p "$d"
  generate "$n" "$langs" >"$d/src.csv"
  ini "$langs" >"$d/langs.ini"
  "$TOOL" build "$d/src.csv" --ini "$d/langs.ini" -o "$d/app.mlg" 2>/dev/null
  for cmd in po-export xliff-export; do
    ext=po; [ $cmd = xliff-export ] && ext=xlf
    measure "$cmd mlg" "$langs" "$d/app.mlg" "$d/out.$ext" "$TOOL" $cmd "$d/app.mlg" --lang 1 -o "$d/out.$ext"
    measure "$cmd csv" "$langs" "$d/src.csv" "$d/out2.$ext" "$TOOL" $cmd "$d/src.csv" --lang 1 -o "$d/out2.$ext"
  done
done
awk -v n="$n" '
  { split($0, part, "|"); key = part[1]; split(part[2], f, " "); m[key, f[1]] = f[3]
    if (!(key in seen)) { seen[key] = 1; order[++k] = key } }
  END {
    printf "\none language of %d texts out of catalogs of 5 and 20 languages (peak MiB):\n", n
    printf "%-18s %9s %9s %7s\n", "command", "5 langs", "20 langs", "ratio"
    for (i = 1; i <= k; ++i) {
      c = order[i]
      ratio = m[c, 5] > 0 ? m[c, 20] / m[c, 5] : 0
      printf "%-18s %9.1f %9.1f %7.2f\n", c, m[c, 5] / 1024, m[c, 20] / 1024, ratio
    }
  }' "$WORK/results"
