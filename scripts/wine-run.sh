#!/usr/bin/env bash
# Runs a Windows executable under Wine, in a prefix inside the build folder and
# never in the user's home. CMake's cross-compiling emulator for the win64
# build, so ctest runs the test executables through it.
#   VL_BUILD_DIR    build folder (default build/win64 of this checkout)
#   VL_WINEPREFIX   prefix (default $VL_BUILD_DIR/wineprefix); an ambient
#                   WINEPREFIX is ignored on purpose
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VL_BUILD_DIR:-$here/build/win64}
export WINEPREFIX=${VL_WINEPREFIX:-$build/wineprefix}
#   VL_WINE_AUDIO   "none" (default): Wine loads no audio driver, so the
#                   system's sound library prints nothing (without a sound
#                   card ALSA prints a dozen lines at every start); "system":
#                   Wine's own choice
#   VL_WINE_NOTES   set: say when the prefix is being made, also when the
#                   standard error is no terminal
# Quiet, and no prompts to install Mono or Gecko.
export WINEDEBUG=${WINEDEBUG:--all}
overrides=${WINEDLLOVERRIDES:-mscoree,mshtml=}
case ${VL_WINE_AUDIO:-none} in
  none) overrides="$overrides;winealsa.drv,winepulse.drv,wineoss.drv=d" ;;
  system) ;;
  *) echo "wine-run: VL_WINE_AUDIO is none or system, not '$VL_WINE_AUDIO'" >&2; exit 2 ;;
esac
export WINEDLLOVERRIDES=$overrides

# One lock serialises the two set-up steps between parallel test runs:
# creating the prefix (once; the marker is written only after wineboot has
# finished and the registry is on disk) and starting its Wine session.
ready=$WINEPREFIX/.vantrel-ready
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
if [ ! -f "$ready" ]; then
  if [ -t 2 ] || [ -n "${VL_WINE_NOTES:-}" ]; then
    echo "wine-run: creating the Wine prefix $WINEPREFIX (only the first time; about 15 s)" >&2
  fi
  log=$WINEPREFIX.boot.log
  if ! wineboot -i </dev/null >"$log" 2>&1 9>&-; then
    cat "$log" >&2
    echo "wine-run: wineboot failed for $WINEPREFIX" >&2
    exit 1
  fi
  # A new prefix reports Windows 7; report Windows 10, as the program's users' do.
  wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f </dev/null >>"$log" 2>&1 9>&- \
    || echo "wine-run: could not set the prefix's Windows version" >&2
  wineserver -w 9>&-
  touch "$ready"
fi
# The first program of a session starts the wineserver and Wine's system
# processes (services, explorer, ...), which keep its standard streams open
# until the session ends, a few seconds after the last program exits; ctest
# would wait for that. So when no session runs, start one detached from ours.
# (The lock's descriptor is closed for them: the wineserver would hold it.)
if wineserver </dev/null >/dev/null 2>&1 9>&-; then
  wineboot </dev/null >/dev/null 2>&1 9>&- || true
fi
exec 9>&-

exec wine "$@"
