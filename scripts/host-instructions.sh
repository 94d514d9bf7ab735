#!/usr/bin/env bash
# Host instructions per emulated word of each family's burst benchmarks,
# counted by valgrind's callgrind (a measurement, not a test; the counts do
# not depend on the machine's load), beside a plain table-dispatched
# interpreter of 10-bit words for comparison. Every row is measured the same
# way: the benchmark runs one iteration under callgrind (the run-loop ones
# run one tick before it, counted with it), which counts the instructions
# inside the given function only (sim_advance, the run loop's calc_run_for,
# or the plain interpreter's plain_run); the count is divided by the
# benchmark's "words" counter, all the words run inside that function. The
# run-loop benchmarks read a clock that runs with the emulated words (see
# instance/bench/runloop_bench.cpp), so that their slices grow under valgrind
# as they do natively. Then the same benchmark runs natively,
# pinned to one core with taskset, and its items (words) per second give
# million words per second (a figure that swings with the machine's
# load; compare rows of one run).
#   scripts/host-instructions.sh [build folder]   (default build/native)
#   VL_PIN_CPU=N   the core for the pinned runs (default: one from 2 to 14)
#   VL_PINNED=0    leave the pinned runs out
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build/native}
command -v valgrind >/dev/null || { echo "host-instructions.sh: valgrind is not installed" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# label | benchmark binary | benchmark name (exact) | function counted
rows=(
  "classic, sim_advance|vl_core_bench|BM_ClassicBurstAdvance/breakpoint:0|sim_advance"
  "classic, sim_advance, breakpoint elsewhere|vl_core_bench|BM_ClassicBurstAdvance/breakpoint:1|sim_advance"
  "classic, sim_advance, breakpoint in running ROM|vl_core_bench|BM_ClassicBurstAdvance/breakpoint:2|sim_advance"
  "classic, run loop|vl_instance_bench|BM_RunLoopClassicBurst|calc_run_for"
  "classic, run loop, busy display|vl_instance_bench|BM_RunLoopClassicBusyDisplay|calc_run_for"
  "woodstock, sim_advance|vl_core_bench|BM_WoodstockBurstFirmwareMix/breakpoint:0|sim_advance"
  "woodstock, sim_advance, breakpoint elsewhere|vl_core_bench|BM_WoodstockBurstFirmwareMix/breakpoint:1|sim_advance"
  "woodstock, sim_advance, breakpoint in running ROM|vl_core_bench|BM_WoodstockBurstFirmwareMix/breakpoint:2|sim_advance"
  "woodstock+pick+crc, sim_advance|vl_core_bench|BM_WoodstockBurstFirmwareMixPickCrc/breakpoint:0|sim_advance"
  "woodstock+pick+crc, sim_advance, breakpoint elsewhere|vl_core_bench|BM_WoodstockBurstFirmwareMixPickCrc/breakpoint:1|sim_advance"
  "woodstock+pick+crc, sim_advance, bp running ROM|vl_core_bench|BM_WoodstockBurstFirmwareMixPickCrc/breakpoint:2|sim_advance"
  "woodstock+pick+crc, run loop|vl_instance_bench|BM_RunLoopWoodstockBurst|calc_run_for"
  "woodstock+pick+crc, run loop, busy display|vl_instance_bench|BM_RunLoopWoodstockBusyDisplay|calc_run_for"
  "nut hp41, sim_advance|vl_core_bench|BM_NutBurstHp41Definition/breakpoint:0|sim_advance"
  "nut hp41, sim_advance, breakpoint elsewhere|vl_core_bench|BM_NutBurstHp41Definition/breakpoint:1|sim_advance"
  "nut hp41, sim_advance, breakpoint in running page|vl_core_bench|BM_NutBurstHp41Definition/breakpoint:2|sim_advance"
  "nut hp41, run loop|vl_instance_bench|BM_RunLoopNutBurst|calc_run_for"
  "nut hp41, run loop, busy display|vl_instance_bench|BM_RunLoopNutBusyDisplay|calc_run_for"
  "nut hp41, run loop, idle rows|vl_instance_bench|BM_RunLoopNutBurstIdleRows|calc_run_for"
  "nut hp41, run loop, idle rows, host clock|vl_instance_bench|BM_RunLoopNutBurstIdleRowsHostClock|calc_run_for"
  "cricket, sim_advance|vl_core_bench|BM_CricketBurstFirmwareMix/breakpoint:0|sim_advance"
  "cricket, sim_advance, breakpoint by the loop|vl_core_bench|BM_CricketBurstFirmwareMix/breakpoint:1|sim_advance"
  "cricket, run loop|vl_instance_bench|BM_RunLoopCricketBurst|calc_run_for"
  "capricorn, executor alone|vl_core_bench|BM_CapricornBurstExecutor|capricorn_execute"
  "capricorn, sim_advance (slot 4)|vl_core_bench|BM_CapricornBurstSlot4/breakpoint:0|sim_advance"
  "capricorn, sim_advance, breakpoint by the loop|vl_core_bench|BM_CapricornBurstSlot4/breakpoint:1|sim_advance"
  "capricorn, run loop|vl_instance_bench|BM_RunLoopCapricornBurst/breakpoint:0|calc_run_for"
  "capricorn, run loop, breakpoint by the loop|vl_instance_bench|BM_RunLoopCapricornBurst/breakpoint:1|calc_run_for"
  "pic16f1, loop (per cycle)|vl_core_bench|bm_pic16f1_core|pic16f1_run"
  "pic16f1, loop with timer 0 (per cycle)|vl_core_bench|bm_pic16f1_core_timer0|pic16f1_run"
  "plain interpreter (comparison)|vl_core_bench|BM_PlainInterpreter|plain_run"
)

pinned=${VL_PINNED:-1}
cpu=${VL_PIN_CPU:-$((2 + RANDOM % 13))}
if [ "$pinned" != 0 ] && ! command -v taskset >/dev/null; then pinned=0; fi
if [ "$pinned" != 0 ] && ! command -v python3 >/dev/null; then pinned=0; fi
[ "$pinned" != 0 ] && echo "pinned runs on core $cpu"

# Million words per second of one pinned native run: the benchmark's items
# (the words of its timed iterations) per second.
pinned_rate() {
  python3 - "$1" <<'PY'
import json, sys
try:
    runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
    print("%.1f" % (runs[-1]["items_per_second"] / 1e6))
except Exception:
    print("-")
PY
}

printf '%-52s %14s %12s %10s %10s\n' "benchmark" "instructions" "words" "per word" "M words/s"
for row in "${rows[@]}"; do
  IFS='|' read -r label binary name function <<<"$row"
  exe=$build/$binary
  if [ ! -x "$exe" ]; then
    printf '%-52s %s\n' "$label" "(no $binary in $build)"
    continue
  fi
  # A minimum time this small makes Google Benchmark run one iteration.
  if ! valgrind --tool=callgrind --callgrind-out-file="$tmp/out" --toggle-collect="${function}*" \
      "$exe" --benchmark_filter="^${name}\$" --benchmark_min_time=0.000000001 \
      --benchmark_format=json >"$tmp/json" 2>"$tmp/log"; then
    printf '%-52s %s\n' "$label" "(failed, see below)"
    tail -n 5 "$tmp/log"
    continue
  fi
  ir=$(sed -nE 's/.*Collected : ([0-9]+).*/\1/p' "$tmp/log" | tail -n 1)
  words=$(sed -nE 's/.*"words": ([0-9.eE+-]+).*/\1/p' "$tmp/json" | tail -n 1)
  if [ -z "$ir" ] || [ -z "$words" ]; then
    printf '%-52s %s\n' "$label" "(no count: benchmark missing?)"
    continue
  fi
  rate=-
  if [ "$pinned" != 0 ] && taskset -c "$cpu" "$exe" --benchmark_filter="^${name}\$" --benchmark_min_time=0.5 \
      --benchmark_format=json >"$tmp/pinned" 2>/dev/null; then
    rate=$(pinned_rate "$tmp/pinned")
  fi
  awk -v l="$label" -v ir="$ir" -v w="$words" -v r="$rate" \
    'BEGIN { if (w > 0) printf "%-52s %14.0f %12.0f %10.1f %10s\n", l, ir, w, ir / w, r; else printf "%-52s %s\n", l, "(no words run)" }'
done
