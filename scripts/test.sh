#!/usr/bin/env bash
# The project's test command (also what CI runs): installs what is missing,
# then configures, builds and tests four builds side by side:
#   native       g++, optimised; also runs every benchmark once, briefly
#   native-asan  g++ with AddressSanitizer and UndefinedBehaviorSanitizer
#   win64        mingw-w64; the tests run under Wine, and the GUI tests at
#                the same time in a Wine prefix of their own
#   fuzz         clang with libFuzzer and the sanitizers: every fuzz target
#                runs briefly (VL_FUZZ_SECONDS, default 20) from its seeds,
#                VL_FUZZ_PARALLEL (default VL_JOBS) at a time
# Before them it checks the includes against the layers (cmake/layers.txt)
# and the house rules (scripts/check_rules.py),
# and after the native build it prints the link cycles between folders.
# A failing build or test does not stop the others; the exit status is
# non-zero when anything failed, also when a build printed a warning in the
# project's own code (third-party headers are left out). Each build runs as a lane: its output goes
# to build/test-run/<lane>.log and is printed whole when the lane ends; the
# step lines (a step starting, a step ending with its time) show as they
# happen. Logs of the steps go to build/<preset>/*.log. At the end come the
# summary and the slowest steps.
#   VL_JOBS   build and test parallelism of each lane (default: half the
#             processors, at least 1; the four lanes build at the same time)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
jobs=${VL_JOBS:-$((($(nproc) + 1) / 2))}
run=build/test-run
rm -rf "$run"
mkdir -p "$run"
: >"$run/steps"
: >"$run/failures"
exec 3>&1  # the step lines and the lanes' output, also from inside a lane

now() { printf '%s' "${EPOCHREALTIME/,/.}"; }
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
since() { printf '%s s' "$(seconds_since "$1")"; }

# A failure: to standard error, and into the run's list (lanes are subshells).
fail() {
  printf 'test.sh: %s\n' "$*" >&2
  printf '%s\n' "$*" >>"$run/failures"
}
# A summary line of a lane (build/test-run/<lane>.summary, in lane order at the end).
summary() { printf '%s\n' "$*" >>"$run/$lane.summary"; }

# Adds a ctest log's closing line to the totals and the summary.
count_ctest() {
  local preset=$1 log=$2 line n_failed n_total
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [ -z "$line" ]; then
    summary "$preset: no ctest result (see $log)"
    return
  fi
  n_failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  n_total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
  printf '%s %s\n' "$((n_total - n_failed))" "$n_failed" >>"$run/counts"
  summary "$preset: $line"
}

# Step lines: one as a step starts and one as it ends, with its time; the
# time also goes into the run's step list for the slowest steps.
step_start() { step_t=$(now); echo "-- $1: $2 ..." >&3; }
step_end() {
  local took
  took=$(seconds_since "$step_t")
  echo "-- $1: $2 $3 in $took s" >&3
  printf '%s\t%s: %s\n' "$took" "$1" "$2" >>"$run/steps"
}

# Runs a command quietly into a log; prints the log's tail when it fails.
logged() {
  local log=$1; shift
  if "$@" >"$log" 2>&1; then
    return 0
  fi
  tail -n 200 "$log"
  return 1
}

# Runs a lane (a function) in the background with its output in its log;
# when it ends, the log is printed whole, one lane at a time.
start_lane() {
  local name=$1; shift
  (
    lane=$name
    : >"$run/$lane.summary"
    "$@" >"$run/$lane.log" 2>&1 || fail "$lane: the lane stopped (status $?)"
    {
      flock 9
      echo >&3
      echo "== $lane" >&3
      cat "$run/$lane.log" >&3
    } 9>"$run/print.lock"
  ) &
}

# Debian's Google Benchmark library is built without NDEBUG and says so on
# every run; that line is about the library, not about the code measured,
# so one note stands for it.
without_debug_warning() { grep -v '^\*\*\*WARNING\*\*\* Library was built as DEBUG' || true; }

run_benchmarks() {
  local bench any=0
  echo "(Google Benchmark's 'Library was built as DEBUG' warning is left out: it is about Debian's benchmark library itself; the code measured is built optimised.)"
  for bench in build/native/vl_*_bench; do
    [ -x "$bench" ] || continue
    any=1
    echo "-- $(basename "$bench")"
    # Google Benchmark 1.7 takes the minimum time as plain seconds.
    if ! "$bench" --benchmark_min_time=0.01 </dev/null 2>&1 | without_debug_warning; then
      fail "benchmark $(basename "$bench") failed"
    fi
  done
  [ "$any" = 1 ] || echo "-- no benchmarks yet"
}

# The warnings of a build log in the project's own files: lines "FILE:LINE:COL:
# warning:" whose file lies in the source tree (relative to the build folder
# or by the tree's absolute path). Warnings in third-party and system
# headers stay out.
own_warnings() {
  grep -E "^(\.\./\.\./|$repo/)[^: ]+:[0-9]+:[0-9]+: warning:" "$1" | sort -u || true
}

# A new warning in the project's own code fails the run.
check_warnings() {
  local preset=$1 log=$2 found n
  found=$(own_warnings "$log")
  [ -z "$found" ] && return 0
  n=$(printf '%s\n' "$found" | wc -l)
  printf '%s\n' "$found"
  fail "$preset: $n warning(s) in the project's own code"
  summary "$preset: $n build warning(s) in the project's own code"
}

# Configures and builds a preset (optionally one target); false on failure.
build_preset() {
  local preset=$1 dir=build/$1 target=()
  [ -n "${2:-}" ] && target=(--target "$2")
  mkdir -p "$dir"
  step_start "$preset" configure
  if ! logged "$dir/configure.log" cmake --preset "$preset"; then
    step_end "$preset" configure failed
    fail "$preset: configure failed"; summary "$preset: configure failed"; return 1
  fi
  step_end "$preset" configure "done"
  step_start "$preset" build
  if ! logged "$dir/build.log" cmake --build "$dir" "${target[@]}" -j "$jobs"; then
    step_end "$preset" build failed
    fail "$preset: build failed"; summary "$preset: build failed"; return 1
  fi
  step_end "$preset" build "done"
  check_warnings "$preset" "$dir/build.log"
}

# The preset's tests but the GUI ones.
test_preset() {
  local preset=$1 dir=build/$1
  step_start "$preset" test
  if ! ctest --test-dir "$dir" -j "$jobs" -LE gui --output-on-failure --no-tests=error \
         </dev/null 2>&1 | tee "$dir/ctest.log"; then
    fail "$preset: tests failed"
  fi
  count_ctest "$preset" "$dir/ctest.log"
  step_end "$preset" test "done"
}

native_lane() {
  build_preset native || return 0
  echo "== link cycles between folders"
  if ! python3 scripts/link_cycles.py build/native; then
    fail "link cycles: a cycle spans more than one folder"
    summary "link cycles: found"
  fi
  test_preset native
  echo
  echo "== native benchmarks (one brief run each)"
  step_start native benchmarks
  run_benchmarks
  step_end native benchmarks ran
}

asan_lane() {
  build_preset native-asan || return 0
  test_preset native-asan
}

# The GUI tests use a Wine prefix of their own, so they run beside the
# console tests, whose prefix they would otherwise end.
gui_lane() {
  step_start win64 "GUI tests"
  if ! VL_WINEPREFIX=$repo/build/win64/wineprefix-gui bash scripts/gui-tests.sh build/win64 </dev/null 2>&1 |
       tee build/win64/ctest-gui.log; then
    fail "win64: GUI tests failed"
  fi
  if grep -q 'tests passed' build/win64/ctest-gui.log; then
    count_ctest "win64 GUI" build/win64/ctest-gui.log
  fi
  step_end win64 "GUI tests" "done"
}

win64_lane() {
  build_preset win64 || return 0
  start_lane "win64 GUI" gui_lane
  test_preset win64
  wait
}

fuzz_lane() {
  local seconds=${VL_FUZZ_SECONDS:-20}
  build_preset fuzz vl_fuzz || return 0
  echo "== fuzz targets, $seconds s each from their seeds"
  step_start fuzz "runs"
  if VL_FUZZ_FRESH=1 VL_JOBS=$jobs VL_FUZZ_PARALLEL=${VL_FUZZ_PARALLEL:-$jobs} \
       bash scripts/fuzz.sh all "$seconds" </dev/null; then
    summary "fuzz: every target clean"
  else
    fail "fuzz: a target failed (see build/fuzz/runs/)"
    summary "fuzz: failed (see build/fuzz/runs/)"
  fi
  step_end fuzz "runs" "done"
}

start=$(now)
lane=checks
: >"$run/$lane.summary"
echo "== layers"
if ! python3 scripts/check_layers.py; then
  fail "layers: a file includes a layer above its own"
  summary "layers: wrong-way includes"
fi
echo "== house rules"
if ! python3 scripts/tests/check_rules_test.py 2>&1 | tail -n 3 || ! python3 scripts/check_rules.py; then
  fail "rules: an exception, a family branch, a direct write or a process-wide text (see above)"
  summary "rules: broken"
fi

step_start setup dependencies
bash scripts/setup-deps.sh </dev/null
. scripts/deps-env.sh
step_end setup dependencies ready

start_lane native native_lane
start_lane native-asan asan_lane
start_lane win64 win64_lane
start_lane fuzz fuzz_lane
wait

passed=0
failed_tests=0
if [ -f "$run/counts" ]; then
  while read -r p f; do
    passed=$((passed + p))
    failed_tests=$((failed_tests + f))
  done <"$run/counts"
fi
echo
echo "== summary ($(since "$start"))"
for lane in checks native native-asan win64 "win64 GUI" fuzz; do
  [ -f "$run/$lane.summary" ] && cat "$run/$lane.summary"
done
echo "total: $passed passed, $failed_tests failed"
echo
echo "== slowest steps"
sort -t $'\t' -k1,1 -rn "$run/steps" | head -n 8 | awk -F'\t' '{ printf "%8.1f s  %s\n", $1, $2 }'
if [ -s "$run/failures" ]; then
  echo
  echo "== failed"
  cat "$run/failures"
  exit 1
fi
exit 0
