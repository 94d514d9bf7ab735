#!/usr/bin/env bash
# Runs the win64 build's GUI tests: the ctest entries labelled "gui"
#   set_tests_properties(NAME PROPERTIES LABELS gui)
# under a private Xvfb display. scripts/test.sh keeps them out of the plain
# test run and calls this after it.
#   usage: scripts/gui-tests.sh [BUILD_DIR]   (default build/win64)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$repo/build/win64}

count=$(ctest --test-dir "$dir" -N -L gui | sed -nE 's/^Total Tests: ([0-9]+)$/\1/p')
if [ "${count:-0}" = 0 ]; then
  echo "gui-tests: no GUI tests yet (no ctest entry labelled gui in $dir)"
  exit 0
fi

# End the prefix's Wine session that the console tests left running: its
# explorer.exe, which also serves the clipboard, started without a display.
export WINEPREFIX=${VL_WINEPREFIX:-$(cd "$dir" && pwd)/wineprefix}
end_session() {
  if [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
}
end_session

# A display number that no X server holds.
n=90
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp </dev/null >"$dir/xvfb.log" 2>&1 &
xvfb=$!
trap 'end_session; kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$n" ] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$dir/xvfb.log" >&2; echo "gui-tests: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
export DISPLAY=:$n
# GUI tests share one screen: run them one at a time.
ctest --test-dir "$dir" -L gui --output-on-failure
