#!/usr/bin/env bash
# Builds the win64 program and starts it under Wine, with a prefix of its own
# inside the build folder (build/win64/wineprefix-run). Arguments go to the
# program.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
bash scripts/setup-deps.sh
. scripts/deps-env.sh
dir=build/win64
mkdir -p "$dir"
cmake --preset win64 >"$dir/configure.log" 2>&1 || { tail -n 50 "$dir/configure.log"; exit 1; }
exe=$(ninja -C "$dir" -t targets all | sed -nE 's/^(([^:]*\/)?vantrel\.exe): .*/\1/p' | head -n 1)
if [ -z "$exe" ]; then
  echo "run.sh: there is nothing to run yet: the build has no vantrel.exe (the program is not written yet)."
  exit 1
fi
cmake --build "$dir" -j "$(nproc)" --target "$exe"
if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: DISPLAY is not set, so Wine has no screen to show the window on." >&2
fi
export VL_BUILD_DIR=$repo/$dir
export VL_WINEPREFIX=$repo/$dir/wineprefix-run
exec bash scripts/wine-run.sh "$dir/$exe" "$@"
