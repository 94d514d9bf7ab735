#!/usr/bin/env bash
# Builds the KML parser fuzzer with clang's libFuzzer and the address and
# undefined-behaviour sanitizers, straight from the sources it needs, and runs
# it. Usage: scripts/fuzz-kml.sh [seconds] [extra libFuzzer options...]
# The build goes to build/fuzz/, the growing corpus to build/fuzz/kml-corpus/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/fuzz
mkdir -p "$out/kml-corpus"
seconds=${1:-60}
shift || true

sources=(
  core/util/diagnostics.cpp
  core/util/strings.cpp
  skins/kml_keys.cpp
  skins/kml_parse_commands.cpp
  skins/kml_parse_display.cpp
  skins/kml_parse_state.cpp
  skins/kml_parser.cpp
  skins/kml_scanner.cpp
  skins/kml_skin.cpp
  skins/tools/fuzz/kml_fuzz.cpp
)
cd "$root"
clang++ -std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined \
  -fno-sanitize-recover=undefined -I"$root" "${sources[@]}" -o "$out/kml_fuzz"

"$out/kml_fuzz" "$out/kml-corpus" skins/tools/fuzz/seeds \
  -dict=skins/tools/fuzz/kml.dict -max_total_time="$seconds" -close_fd_mask=1 \
  -max_len=65536 -rss_limit_mb=2048 "$@"
