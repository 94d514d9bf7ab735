#!/usr/bin/env bash
# Builds the win64 program and starts it under Wine, with a prefix of its own
# inside the build folder (build/win64/wineprefix-run). Arguments go to the
# program; without any it opens the sample calculator. Paths among them
# (absolute, or relative to the folder run.sh was started in) are handed to
# the program as Windows paths (Wine shows the Unix root as drive Z:).
set -euo pipefail
here=$(pwd)
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
bash scripts/setup-deps.sh
. scripts/deps-env.sh
dir=build/win64
mkdir -p "$dir"

# Configure only when the build folder is not configured yet, or when a file
# that the configuration reads changed since (ninja itself re-runs CMake for
# changed CMakeLists.txt files, but not for the presets or the scripts).
needs_configure() {
  [ -f "$dir/build.ninja" ] && [ -f "$dir/CMakeCache.txt" ] || return 0
  [ -n "$(find CMakePresets.json CMakeLists.txt cmake scripts/deps-env.sh -newer "$dir/CMakeCache.txt" \
          -print -quit 2>/dev/null)" ]
}
if needs_configure; then
  cmake --preset win64 >"$dir/configure.log" 2>&1 || { tail -n 50 "$dir/configure.log"; exit 1; }
fi
exe=$(ninja -C "$dir" -t targets all | sed -nE 's/^(([^:]*\/)?vantrel\.exe): .*/\1/p' | head -n 1)
if [ -z "$exe" ]; then
  echo "run.sh: there is nothing to run yet: the build has no vantrel.exe (the program is not written yet)."
  exit 1
fi
cmake --build "$dir" -j "${VL_JOBS:-$(nproc)}" --target "$exe"
if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: DISPLAY is not set, so Wine has no screen to show the window on." >&2
fi
export VL_BUILD_DIR=$repo/$dir
export VL_WINEPREFIX=$repo/$dir/wineprefix-run
export VL_WINE_NOTES=1
# Sound where the machine has a sound device.
if [ -e /dev/snd ]; then
  export VL_WINE_AUDIO=${VL_WINE_AUDIO:-system}
  if [ "$VL_WINE_AUDIO" = system ]; then
    echo "run.sh: lines that start with 'ALSA lib' come from the system's sound library, not from Vantrel+." >&2
  fi
else
  export VL_WINE_AUDIO=${VL_WINE_AUDIO:-none}
  if [ "$VL_WINE_AUDIO" = none ]; then
    echo "run.sh: this machine has no sound device (/dev/snd), so the program runs without sound." >&2
  fi
fi
if [ "$#" -eq 0 ]; then
  set -- sample
fi
. scripts/windows-args.sh
windows_args "$here" "$@"
exec bash scripts/wine-run.sh "$dir/$exe" "${windows_argv[@]}"
