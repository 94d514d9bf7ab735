#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs one fuzz target, or all of them, for
# SECONDS seconds each on their seeds.
#   Usage: scripts/fuzz.sh TARGET|all SECONDS
#   TARGET is the NAME of a .../fuzz/NAME_fuzz.cpp (calcdef, kml, png, ...).
# Targets run one worker each, VL_FUZZ_PARALLEL (default 2) at a time; the
# build uses VL_JOBS jobs (default 3). Each target works in
# build/fuzz/runs/NAME/ (VL_FUZZ_RUNS in place of build/fuzz/runs): its
# growing corpus (corpus/, kept between runs unless VL_FUZZ_FRESH=1), the log
# (fuzz.log) and any crash, leak or timeout input (crashes/). The exit status
# is non-zero when a target failed.
set -euo pipefail
usage="usage: scripts/fuzz.sh TARGET|all SECONDS"
target=${1:?$usage}
seconds=${2:?$usage}
[[ $seconds =~ ^[0-9]+$ ]] || { echo "$usage" >&2; exit 2; }
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
jobs=${VL_JOBS:-3}
parallel=${VL_FUZZ_PARALLEL:-2}
build=build/fuzz
runs=${VL_FUZZ_RUNS:-$build/runs}
case $runs in /*) ;; *) runs=$repo/$runs ;; esac

# Every harness of the tree: NAME -> its source.
declare -A harness
while IFS= read -r f; do
  name=$(basename "$f" _fuzz.cpp)
  harness[$name]=$f
done < <(find $(grep -E '^[a-z]' cmake/layers.txt | cut -d: -f2) \
           -path '*/fuzz/*_fuzz.cpp' -type f 2>/dev/null | sort -u)
if [ "$target" = all ]; then
  mapfile -t names < <(printf '%s\n' "${!harness[@]}" | sort)
elif [ -n "${harness[$target]:-}" ]; then
  names=("$target")
else
  echo "fuzz.sh: no target '$target' (known: $(printf '%s ' "${!harness[@]}" | xargs -n1 | sort | xargs))" >&2
  exit 2
fi

if [ ! -f "$build/build.ninja" ]; then
  cmake --preset fuzz >"$build.configure.log" 2>&1 || { tail -n 50 "$build.configure.log"; exit 1; }
fi
cmake --build "$build" --target vl_fuzz -j "$jobs" >"$build/build.log" 2>&1 || { tail -n 100 "$build/build.log"; exit 1; }

# Runs one target; its summary line goes to runs/NAME/result.
run_one() {
  local name=$1 src=${harness[$1]} dir folder dict=() seeds=() status
  folder=$(dirname "$src")
  dir=$runs/$name
  [ "${VL_FUZZ_FRESH:-0}" = 1 ] && rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/crashes"
  [ -d "$folder/seeds" ] && seeds=("$repo/$folder/seeds")
  for d in "$folder"/*.dict; do
    [ -f "$d" ] && dict=("-dict=$repo/$d")
  done
  status=0
  (cd "$dir" && "$repo/$build/vl_fuzz_$name" "${dict[@]}" -max_total_time="$seconds" -timeout=10 \
     -rss_limit_mb=2048 -max_len=65536 -close_fd_mask=1 -print_final_stats=1 \
     -artifact_prefix="$dir/crashes/" corpus "${seeds[@]}") >"$dir/fuzz.log" 2>&1 || status=$?
  local count
  count=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$dir/fuzz.log" | grep -oE '[0-9]+$' || echo "?")
  if [ "$status" = 0 ]; then
    echo "$name: clean, $count executions in ${seconds} s" >"$dir/result"
  else
    echo "$name: FAILED (status $status), input kept in $dir/crashes/; see $dir/fuzz.log" >"$dir/result"
  fi
  return "$status"
}

for name in "${names[@]}"; do
  rm -f "$runs/$name/result"
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  run_one "$name" &
done
wait || true
failed=0
for name in "${names[@]}"; do
  result=$runs/$name/result
  [ -f "$result" ] || echo "$name: FAILED, no result" >"$result"
  cat "$result"
  if ! grep -q ': clean,' "$result"; then
    failed=1
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$runs/$name/fuzz.log" | head -n 5 || true
  fi
done
exit "$failed"
