#!/usr/bin/env bash
# How big mlgtool's HTML report gets and how fast it opens: generates a
# catalog of N text numbers in 20 languages (default 60,000) with mlgtool
# itself, writes its report, and prints the page's size, the build's time and
# peak memory, and the time until the page is usable in headless Chromium.
#
# The catalog: a CSV source of UI-like texts (labels and sentences of 1 to
# 12 words, about 35 bytes of UTF-8 on average) from a vocabulary of 3,000
# words per language in its own script (Latin with accents, Cyrillic, Greek,
# Hebrew, Arabic, Thai, Japanese, Chinese, Korean), some with placeholders,
# accelerators, quotes and markup; each translation missing with a chance of
# 0 to 8 % (by language), stale with 2 %, a placeholder changed in 0.2 % and a
# character its code page lacks in 0.3 %. `mlgtool build` makes the MLG file
# from it (so the source is one the tool takes); the report is made from the
# CSV source (which knows stale translations) and from the MLG file, and
# ("fill") from the CSV source with an INI file whose FALLBACK chains send
# Portuguese to Spanish, Ukrainian to Russian and Dutch to German (the page
# then shows what a build with --fill-missing would fill, apart).
#
# Figures, each against a floor measured in the same run:
#  - size: against the UTF-8 bytes of all the catalog's texts (what a page
#    showing every text once must carry when it does not compress);
#  - build time and peak memory: against `mlgtool check` of the same input
#    (which the report runs, reading the input the same way), and the peak
#    against the budget of twice the input and the page ("x budget": at
#    most 1 meets it); check's own peak against twice the input and its
#    output ("check x", the same budget);
#  - Chromium: the wall time of `chromium --headless --dump-dom` (which
#    returns once the page has loaded, its script included) less that of an
#    empty page, and the page's own figure (milliseconds from the start of
#    the navigation until its first view is on screen, data-ready-ms on the
#    html element; pages of the earlier report have none).
#
# Usage: bench/report_scale.sh [MLGTOOL] [N]
#   MLGTOOL defaults to build/native/bin/mlgtool (or $MLGTOOL); N to 60000.
#   QVR_CHROMIUM names the browser (default: chromium on PATH).
#   KEEP=DIR keeps the catalog and the pages in DIR.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
TOOL="${1:-${MLGTOOL:-$ROOT/build/native/bin/mlgtool}}"
N="${2:-60000}"
CHROMIUM="${QVR_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}"
[ -x "$TOOL" ] || { echo "no mlgtool at $TOOL (build it first)" >&2; exit 2; }
[ -n "$CHROMIUM" ] || { echo "no chromium (Debian package chromium, scripts/setup.sh installs it)" >&2; exit 2; }
if [ -n "${KEEP:-}" ]; then WORK="$KEEP"; mkdir -p "$WORK"; else WORK="$(mktemp -d)"; trap 'rm -rf "$WORK"' EXIT; fi

NAMES=(English Deutsch Français Español Italiano Português Polski Čeština Русский Українська Ελληνικά Türkçe
       עברית العربية "Tiếng Việt" ไทย 日本語 简体中文 한국어 Nederlands)
CODEPAGES=(1252 1252 1252 1252 1252 1252 1250 1250 1251 1251 1253 1254 1255 1256 1258 874 932 936 949 1252)
IDS=(1033 1031 1036 3082 1040 2070 1045 1029 1049 1058 1032 1055 1037 1025 1066 1054 1041 2052 1042 1043)
# The script of each language's words (see letters() below).
SCRIPTS=(en latin1 latin1 latin1 latin1 latin1 latin2 latin2 cyrillic cyrillic greek turkish hebrew arabic viet thai
         japanese chinese korean latin1)
LANGS=${#NAMES[@]}

# The INI file; with an argument, with the FALLBACK chains above.
FALLBACKS=([5]=3 [9]=8 [19]=1)
ini() {
  printf '\xEF\xBB\xBF[main]\r\nNumberLangs=%d\r\nDefaultLanguage=0\r\n' "$LANGS"
  for ((l = 0; l < LANGS; ++l)); do
    printf '[Lang%03d]\r\nNAME=%s\r\nID=%d\r\nACP=%d\r\n' $l "${NAMES[$l]}" "${IDS[$l]}" "${CODEPAGES[$l]}"
    if [ -n "${1:-}" ] && [ -n "${FALLBACKS[$l]:-}" ]; then printf 'FALLBACK=%d\r\n' "${FALLBACKS[$l]}"; fi
  done
}

# The CSV source on standard output; the UTF-8 bytes of its texts (the
# floor of the page's size) in $WORK/text-bytes.
generate() {
  LC_ALL=C awk -v n="$N" -v names="$(IFS='|'; echo "${NAMES[*]}")" -v scripts="${SCRIPTS[*]}" \
      -v floor="$WORK/text-bytes" '
  function utf8(cp) {
    if (cp < 128) return sprintf("%c", cp)
    if (cp < 2048) return sprintf("%c%c", 192 + int(cp / 64), 128 + cp % 64)
    return sprintf("%c%c%c", 224 + int(cp / 4096), 128 + int(cp / 64) % 64, 128 + cp % 64)
  }
  # A letter of script s.
  function letter(s,   r) {
    if (s == "en") return utf8(97 + int(rand() * 26))
    if (s in accents) { r = rand(); return r < 0.9 ? utf8(97 + int(rand() * 26)) : utf8(acc[s, 1 + int(rand() * accents[s])]) }
    if (s == "cyrillic") return utf8(1072 + int(rand() * 32))
    if (s == "greek") return utf8(945 + int(rand() * 25))
    if (s == "hebrew") return utf8(1488 + int(rand() * 27))
    if (s == "arabic") return utf8(1575 + int(rand() * 20))
    if (s == "thai") return utf8(3585 + int(rand() * 46))
    if (s == "japanese") { r = rand(); return r < 0.5 ? utf8(12353 + int(rand() * 83)) : r < 0.7 ? utf8(12449 + int(rand() * 83)) : utf8(19968 + int(rand() * 1500)) }
    if (s == "chinese") return utf8(19968 + int(rand() * 1500))
    return utf8(44032 + int(rand() * 2000))  # korean
  }
  # Words of 1 to 4 syllables, from 60 syllables of 1 to 3 letters per
  # language (CJK: 1 to 3 characters of 1,500), so that the letters come as
  # unevenly as in real words.
  function word(l, s,   k, len, w) {
    if (s == "chinese" || s == "japanese" || s == "korean") len = 1 + int(rand() * 3)
    else len = 1 + int(rand() * 4)
    w = ""; for (k = 0; k < len; ++k) w = w syl[l, 1 + int(rand() * 60)]
    return w
  }
  function syllable(s,   k, len, w) {
    if (s == "chinese" || s == "japanese" || s == "korean") return letter(s)
    len = 1 + int(rand() * 3); w = ""; for (k = 0; k < len; ++k) w = w letter(s)
    return w
  }
  # Words used as often as in real texts: a few very often, most rarely.
  function pick() { return 1 + int(3000 * rand() ^ 3) }
  function csv(t) { if (t ~ /[",\r\n]/) { gsub(/"/, "\"\"", t); return "\"" t "\"" } return t }
  BEGIN {
    srand(21)
    # Accented letters of each Latin script, all in the code page of the language.
    accents["latin1"] = split("228 246 252 223 233 232 234 224 231 241 243 237 250", a, " ")
    for (k in a) acc["latin1", k] = a[k]
    accents["latin2"] = split("261 281 322 347 380 269 345 283 367 243 237 225", a, " ")
    for (k in a) acc["latin2", k] = a[k]
    accents["turkish"] = split("287 351 305 231 246 252", a, " ")
    for (k in a) acc["turkish", k] = a[k]
    accents["viet"] = split("226 234 244 259 273 417 432 224 225 232 233 237 243 250", a, " ")
    for (k in a) acc["viet", k] = a[k]
    nl = split(names, name, "|"); split(scripts, script, " ")
    for (l = 1; l <= nl; ++l) for (v = 1; v <= 60; ++v) syl[l, v] = syllable(script[l])
    for (l = 1; l <= nl; ++l) for (v = 1; v <= 3000; ++v) vocab[l, v] = word(l, script[l])
    printf "id,aux"; for (l = 1; l <= nl; ++l) printf ",%s", name[l]
    for (l = 2; l <= nl; ++l) printf ",%s:from", name[l]
    printf "\r\n"
    bytes = 0
    for (i = 0; i < n; ++i) {
      len = 1 + int(12 * rand() ^ 2)
      for (k = 1; k <= len; ++k) w[k] = pick()
      ph = rand(); ph = ph < 0.06 ? " %s" : ph < 0.10 ? " %d" : ""
      amp = rand() < 0.05; mark = rand(); q = rand() < 0.03
      row = i ",0"; from = ""
      for (l = 1; l <= nl; ++l) {
        sp = (script[l] == "chinese" || script[l] == "japanese") ? "" : " "
        t = ""; for (k = 1; k <= len; ++k) t = t (k > 1 ? sp : "") vocab[l, w[k]]
        if (amp) t = "&" t
        if (q) t = "\"" t "\""
        if (mark < 0.02) t = "<b>" t "</b> & more"
        if (l == 1) ref = t
        p = ph
        if (l > 1 && ph != "" && rand() < 0.02) p = ph == " %s" ? " %d" : " %s"
        t = t p
        if (l > 1 && rand() < 0.003) t = t " \342\234\223"  # U+2713, in no code page here
        if (l > 1 && rand() < ((l - 1) % 5) * 0.02) { row = row ","; from = from ","; continue }
        bytes += length(t)
        row = row "," csv(t)
        if (l > 1) from = from "," (rand() < 0.02 ? csv("old " ref ph) : "")
      }
      printf "%s%s\r\n", row, from
    }
    printf "%d\n", bytes > floor
  }'
}

# Seconds, peak KiB and exit status of a command, into secs, kib and status;
# its standard output into $OUT (thrown away without it).
measure() {
  status=0
  /usr/bin/time -f "%e %M" -o "$WORK/time" "$@" >"${OUT:-/dev/null}" 2>"$WORK/err" || status=$?
  read -r secs kib < <(tail -n 1 "$WORK/time")  # after "Command exited with non-zero status N"
}

# Wall seconds of headless Chromium dumping the page's DOM (into $WORK/dom);
# 300 s at most.
chromium_open() {
  local profile; profile="$(mktemp -d)"
  local args=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
              --disable-component-update --disable-sync --user-data-dir="$profile" --dump-dom)
  [ "$(id -u)" = 0 ] && args+=(--no-sandbox)
  local start end
  start=$(date +%s.%N)
  timeout 300 "$CHROMIUM" "${args[@]}" "file://$1" >"$WORK/dom" 2>/dev/null || echo "(chromium did not finish within 300 s)" >&2
  end=$(date +%s.%N)
  rm -rf "$profile"
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }'
}

ini >"$WORK/langs.ini"
ini fill >"$WORK/fill.ini"
generate >"$WORK/app.csv"
measure "$TOOL" build "$WORK/app.csv" --ini "$WORK/langs.ini" -o "$WORK/app.mlg"
[ "$status" = 0 ] || { cat "$WORK/err" >&2; exit 1; }
printf '<!DOCTYPE html><html><head><meta charset="utf-8"><title>blank</title></head><body></body></html>' >"$WORK/blank.html"

floor=$(cat "$WORK/text-bytes")
mib() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }
echo "catalog: $N numbers x $LANGS languages; CSV $(mib "$(stat -c %s "$WORK/app.csv")") MiB," \
     "MLG $(mib "$(stat -c %s "$WORK/app.mlg")") MiB, texts alone $(mib "$floor") MiB of UTF-8"
chromium_open "$WORK/blank.html" >/dev/null  # a first start fills the caches
blank=$(chromium_open "$WORK/blank.html")
echo "headless Chromium on an empty page: $blank s (taken off the figures below)"
printf '%-6s %10s %8s %9s %9s %10s %10s %8s %10s %10s %10s\n' input "page MiB" "x texts" "build s" "check s" "peak MiB" \
       "check MiB" "check x" "x budget" "usable s" "page ms"
for run in csv:app.csv:langs.ini mlg:app.mlg:langs.ini fill:app.csv:fill.ini; do
  IFS=: read -r label input inifile <<<"$run"
  OUT="$WORK/check.out" measure "$TOOL" check "$WORK/$input" --ini "$WORK/$inifile"  # 1: it finds the slips
  check_secs=$secs check_kib=$kib check_out=$(stat -c %s "$WORK/check.out")
  measure "$TOOL" report "$WORK/$input" --ini "$WORK/$inifile" -o "$WORK/$label.html"
  [ "$status" = 0 ] || { cat "$WORK/err" >&2; exit 1; }
  size=$(stat -c %s "$WORK/$label.html")
  wall=$(chromium_open "$WORK/$label.html")
  ready=$(grep -o 'data-ready-ms="[0-9]*"' "$WORK/dom" | head -1 | tr -dc 0-9 || true)
  awk -v input="$label" -v size="$size" -v floor="$floor" -v secs="$secs" -v check="$check_secs" \
      -v kib="$kib" -v check_kib="$check_kib" -v check_out="$check_out" -v insize="$(stat -c %s "$WORK/$input")" -v wall="$wall" -v blank="$blank" -v ready="${ready:--}" \
      'BEGIN { printf "%-6s %10.1f %8.2f %9.2f %9.2f %10.1f %10.1f %8.2f %10.2f %10.2f %10s\n", input, size / 1048576,
               size / floor, secs, check, kib / 1024, check_kib / 1024, check_kib * 1024 / (2 * insize + check_out),
               kib * 1024 / (2 * insize + size), wall - blank, ready }'
done
