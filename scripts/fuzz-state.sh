#!/usr/bin/env bash
# Builds the libFuzzer harness of the state file reader with clang, address
# and undefined-behaviour sanitizers, seeds it with a state file of each
# machine, and runs it for SECONDS seconds on one core.
# Usage: scripts/fuzz-state.sh SECONDS
# Everything goes to build/fuzz/state: the binary, the corpus and crash files.
set -euo pipefail
seconds=${1:?usage: fuzz-state.sh SECONDS}
here=$(cd "$(dirname "$0")/.." && pwd)
out=$here/build/fuzz/state
mkdir -p "$out/corpus" "$out/crashes" "$out/obj"
sources=$(cd "$here" && find core -name '*.cpp' -not -path '*/tests/*' -not -path '*/bench/*' \
  -not -path '*/tools/*' -not -path '*/win32/*' -not -path '*/testsupport/*')
objs=()
for s in $sources; do
  o=$out/obj/$(echo "$s" | tr / _).o
  if [ ! -f "$o" ] || [ "$here/$s" -nt "$o" ]; then
    clang++ -std=c++20 -O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined \
      -I"$here" $(xml2-config --cflags) -c "$here/$s" -o "$o" &
    while [ "$(jobs -r | wc -l)" -ge 3 ]; do wait -n; done
  fi
  objs+=("$o")
done
wait
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$here" $(xml2-config --cflags) "$here/core/state/tools/fuzz/state_fuzz.cpp" \
  "$here/core/testsupport/vcd_builder.cpp" "${objs[@]}" $(xml2-config --libs) -o "$out/state"
if [ -z "$(ls -A "$out/corpus")" ]; then
  VL_STATE_SEEDS=$out/corpus "$out/state" -runs=0 "$out/corpus" >/dev/null 2>&1 || true
fi
cd "$out/crashes"
"$out/state" -max_total_time="$seconds" -max_len=65536 -timeout=20 "$out/corpus" 2>&1 | tail -n 20
