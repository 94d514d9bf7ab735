#!/usr/bin/env bash
# Host instructions per emulated word of each family's burst benchmarks,
# counted by valgrind's callgrind (a measurement, not a test; the counts do
# not depend on the machine's load). For every row: the benchmark runs one
# iteration under callgrind, which counts the instructions inside the given
# function only (sim_advance, or the run loop's calc_run_for); the count is
# divided by the benchmark's "words" counter.
#   scripts/host-instructions.sh [build folder]   (default build/native)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build/native}
command -v valgrind >/dev/null || { echo "host-instructions.sh: valgrind is not installed" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# label | benchmark binary | benchmark name (exact) | function counted
rows=(
  "classic, sim_advance|vl_core_bench|BM_ClassicBurstAdvance/breakpoint:0|sim_advance"
  "classic, sim_advance, breakpoint set|vl_core_bench|BM_ClassicBurstAdvance/breakpoint:1|sim_advance"
  "classic, run loop|vl_instance_bench|BM_RunLoopClassicBurst|calc_run_for"
  "woodstock, sim_advance|vl_core_bench|BM_WoodstockBurstFirmwareMix/breakpoint:0|sim_advance"
  "woodstock, sim_advance, breakpoint set|vl_core_bench|BM_WoodstockBurstFirmwareMix/breakpoint:1|sim_advance"
  "woodstock+pick+crc, sim_advance|vl_core_bench|BM_WoodstockBurstFirmwareMixPickCrc/breakpoint:0|sim_advance"
  "woodstock+pick+crc, sim_advance, breakpoint set|vl_core_bench|BM_WoodstockBurstFirmwareMixPickCrc/breakpoint:1|sim_advance"
  "woodstock+pick+crc, run loop|vl_instance_bench|BM_RunLoopWoodstockBurst|calc_run_for"
  "nut hp41, sim_advance|vl_core_bench|BM_NutBurstHp41Definition/breakpoint:0|sim_advance"
  "nut hp41, sim_advance, breakpoint set|vl_core_bench|BM_NutBurstHp41Definition/breakpoint:1|sim_advance"
  "nut hp41, run loop|vl_instance_bench|BM_RunLoopNutBurst|calc_run_for"
)

printf '%-48s %14s %12s %10s\n' "benchmark" "instructions" "words" "per word"
for row in "${rows[@]}"; do
  IFS='|' read -r label binary name function <<<"$row"
  exe=$build/$binary
  if [ ! -x "$exe" ]; then
    printf '%-48s %s\n' "$label" "(no $binary in $build)"
    continue
  fi
  # A minimum time this small makes Google Benchmark run one iteration.
  if ! valgrind --tool=callgrind --callgrind-out-file="$tmp/out" --toggle-collect="${function}*" \
      "$exe" --benchmark_filter="^${name}\$" --benchmark_min_time=0.000000001 \
      --benchmark_format=json >"$tmp/json" 2>"$tmp/log"; then
    printf '%-48s %s\n' "$label" "(failed, see below)"
    tail -n 5 "$tmp/log"
    continue
  fi
  ir=$(sed -nE 's/.*Collected : ([0-9]+).*/\1/p' "$tmp/log" | tail -n 1)
  words=$(sed -nE 's/.*"words": ([0-9.eE+-]+).*/\1/p' "$tmp/json" | tail -n 1)
  if [ -z "$ir" ] || [ -z "$words" ]; then
    printf '%-48s %s\n' "$label" "(no count: benchmark missing?)"
    continue
  fi
  awk -v l="$label" -v ir="$ir" -v w="$words" \
    'BEGIN { if (w > 0) printf "%-48s %14d %12d %10.1f\n", l, ir, w, ir / w; else printf "%-48s %s\n", l, "(no words run)" }'
done
