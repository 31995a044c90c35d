#!/usr/bin/env bash
# Instructions per iteration of the benchmarks, counted by callgrind: the
# stable figure on a busy machine, where times wander.
#
#   bench/callgrind.sh [PROGRAM] [FILTER]
#
# PROGRAM is a benchmark program built from bench/ (default: the lookup
# benchmark of a Release build in build/bench, configured as the README's
# Performance section shows); FILTER a --benchmark_filter expression (default:
# every benchmark). Each benchmark runs a fixed number of iterations with
# collection on only inside its timed loop (bench_support.h); the script
# prints instructions per iteration, then for every "<group>/library/<arg>"
# the ratio to each baseline of the same group and argument.
#
# The benchmarks name their INI file through the per-user shared override;
# where the machine allows it, the program runs with a private /dev/shm so
# that the override stays out of the way of the user's other programs.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$ROOT/build/bench/bin/qvrlang_bench}"
filter="${2:-.}"
[ -x "$program" ] || { echo "no benchmark program at $program (see README, Performance)" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
run=(env QVR_CALLGRIND=1 valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cg.out"
     "$program" --benchmark_filter="$filter" --benchmark_color=false)
if unshare -m true 2>/dev/null; then
  unshare -m sh -c 'mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec "$@"' sh "${run[@]}" >"$out/log" 2>&1 \
    || { tail -n 30 "$out/log"; exit 1; }
else
  "${run[@]}" >"$out/log" 2>&1 || { tail -n 30 "$out/log"; exit 1; }
fi

# Every dump after a timed loop names the benchmark and its iterations:
#   desc: Trigger: Client Request: lookupW/library/1000 iterations 100000
# and holds the loop's instruction count on its "summary:" line.
for dump in "$out"/cg.out.*; do
  awk '/^desc: Trigger: Client Request: / { name = $5; iterations = $7 }
       /^summary: / { ir = $2 }
       END { if (name != "" && iterations > 0) printf "%s %.1f\n", name, ir / iterations }' "$dump"
done | sort >"$out/figures"
[ -s "$out/figures" ] || { echo "no benchmark matched '$filter'" >&2; exit 1; }

printf '%-32s %14s\n' benchmark "Ir/iteration"
awk '{ printf "%-32s %14.1f\n", $1, $2 }' "$out/figures"
printf '\nratios in instructions (library / baseline)\n'
awk '{ split($1, p, "/"); ir[$1] = $2; key[$1] = p[1] "/" p[3]; impl[$1] = p[2] }
     END {
       for (l in ir) if (impl[l] == "library")
         for (b in ir) if (impl[b] != "library" && key[b] == key[l] && ir[b] > 0)
           printf "  %-28s vs %-10s %6.2fx\n", l, impl[b], ir[l] / ir[b]
     }' "$out/figures" | sort
