#!/usr/bin/env bash
# The project's test command (also what CI runs): installs what is missing,
# then configures, builds and tests the three builds in turn:
#   native       g++, optimised; also runs every benchmark once, briefly
#   native-asan  g++ with AddressSanitizer and UndefinedBehaviorSanitizer
#   win64        mingw-w64; the tests run under Wine, then the GUI tests
#   fuzz         clang with libFuzzer and the sanitizers: every fuzz target
#                runs briefly (VL_FUZZ_SECONDS, default 20) from its seeds
# Before them it checks the includes against the layers (cmake/layers.txt)
# and the house rules (scripts/check_rules.py),
# and after the native build it prints the link cycles between folders.
# A failing build or test does not stop the others; the exit status is
# non-zero when anything failed, also when a build printed a warning in the
# project's own code (third-party headers are left out). Logs go to build/<preset>/*.log; each step
# prints a line as it starts and as it ends, with its time.
#   VL_JOBS   build and test parallelism (default: the number of processors)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
jobs=${VL_JOBS:-$(nproc)}

now() { printf '%s' "${EPOCHREALTIME/,/.}"; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f s", b - a }'; }

failed=0
total_passed=0
total_failed=0
summary=()

fail() { printf 'test.sh: %s\n' "$*" >&2; failed=1; }

# Adds a ctest log's closing line to the totals and the summary.
count_ctest() {
  local preset=$1 log=$2 line n_failed n_total
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [ -z "$line" ]; then
    summary+=("$preset: no ctest result (see $log)")
    return
  fi
  n_failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  n_total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
  total_failed=$((total_failed + n_failed))
  total_passed=$((total_passed + n_total - n_failed))
  summary+=("$preset: $line")
}

# Step lines: one as a step starts and one as it ends, with its time.
step_start() { step_t=$(now); echo "-- $1: $2 ..."; }
step_end() { echo "-- $1: $2 $3 in $(since "$step_t")"; }

# Runs a command quietly into a log; prints the log's tail when it fails.
logged() {
  local log=$1; shift
  if "$@" >"$log" 2>&1; then
    return 0
  fi
  tail -n 200 "$log"
  return 1
}

# The build's output goes to the log; on a terminal its progress lines
# ("[12/296] Building ...") also show, one overwriting the other.
show_progress() {
  local log=$1 line cols
  cols=$(tput cols 2>/dev/null || echo 80)
  cols=$((cols > 10 ? cols - 3 : 77))
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    case $line in
      \[*/*\]*) printf '\r\033[K  %s' "${line:0:$cols}" ;;
    esac
  done
  printf '\r\033[K'
}

build_logged() {
  local log=$1; shift
  if [ ! -t 1 ]; then
    logged "$log" "$@"
    return
  fi
  : >"$log"
  if "$@" 2>&1 | show_progress "$log"; then
    return 0
  fi
  tail -n 200 "$log"
  return 1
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
  summary+=("$preset: $n build warning(s) in the project's own code")
}

build_and_test() {
  local preset=$1 dir=build/$1
  echo
  echo "== $preset"
  mkdir -p "$dir"
  step_start "$preset" configure
  if ! logged "$dir/configure.log" cmake --preset "$preset"; then
    step_end "$preset" configure failed
    fail "$preset: configure failed"; summary+=("$preset: configure failed"); return
  fi
  step_end "$preset" configure done
  step_start "$preset" build
  if ! build_logged "$dir/build.log" cmake --build "$dir" -j "$jobs"; then
    step_end "$preset" build failed
    fail "$preset: build failed"; summary+=("$preset: build failed"); return
  fi
  step_end "$preset" build done
  check_warnings "$preset" "$dir/build.log"
  step_start "$preset" test
  if ! ctest --test-dir "$dir" -j "$jobs" -LE gui --output-on-failure --no-tests=error \
         </dev/null 2>&1 | tee "$dir/ctest.log"; then
    fail "$preset: tests failed"
  fi
  count_ctest "$preset" "$dir/ctest.log"
  step_end "$preset" test done
}

start=$(now)
echo "== layers"
if ! python3 scripts/check_layers.py; then
  fail "layers: a file includes a layer above its own"
  summary+=("layers: wrong-way includes")
fi
echo "== house rules"
if ! python3 scripts/tests/check_rules_test.py 2>&1 | tail -n 3 || ! python3 scripts/check_rules.py; then
  fail "rules: an exception, a family branch, a direct write or a process-wide text (see above)"
  summary+=("rules: broken")
fi

step_start setup dependencies
bash scripts/setup-deps.sh </dev/null
. scripts/deps-env.sh
step_end setup dependencies ready

build_and_test native
if [ -f build/native/build.ninja ]; then
  echo
  echo "== link cycles between folders"
  if ! python3 scripts/link_cycles.py build/native; then
    fail "link cycles: a cycle spans more than one folder"
    summary+=("link cycles: found")
  fi
fi
if [ -f build/native/build.ninja ]; then
  echo
  echo "== native benchmarks (one brief run each)"
  step_start native benchmarks
  run_benchmarks
  step_end native benchmarks ran
fi
build_and_test native-asan
build_and_test win64
if [ -f build/win64/build.ninja ]; then
  echo
  echo "== win64 GUI tests"
  step_start win64 "GUI tests"
  if ! bash scripts/gui-tests.sh build/win64 </dev/null 2>&1 | tee build/win64/ctest-gui.log; then
    fail "win64: GUI tests failed"
  fi
  if grep -q 'tests passed' build/win64/ctest-gui.log; then
    count_ctest "win64 GUI" build/win64/ctest-gui.log
  fi
  step_end win64 "GUI tests" done
fi

echo
echo "== fuzz targets, ${VL_FUZZ_SECONDS:-20} s each from their seeds"
t=$(now)
if VL_FUZZ_FRESH=1 VL_JOBS=$jobs bash scripts/fuzz.sh all "${VL_FUZZ_SECONDS:-20}" </dev/null; then
  summary+=("fuzz: every target clean")
else
  fail "fuzz: a target failed (see build/fuzz/runs/)"
  summary+=("fuzz: failed (see build/fuzz/runs/)")
fi
echo "fuzzed in $(since "$t")"
[ -f build/fuzz/build.log ] && check_warnings fuzz build/fuzz/build.log

echo
echo "== summary ($(since "$start"))"
printf '%s\n' "${summary[@]}"
echo "total: $total_passed passed, $total_failed failed"
exit "$failed"
