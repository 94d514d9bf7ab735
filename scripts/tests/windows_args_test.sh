#!/usr/bin/env bash
# The arguments scripts/run.sh hands to the program: paths become the Windows
# paths Wine shows for them, options and calculator names stay as they are.
set -euo pipefail
. "$(dirname "$0")/../windows-args.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/skins" "$work/sample"
touch "$work/skins/my.kml" "$work/setup.LOD" "$work/my.kml"
w=$(realpath "$work")
w=${w//\//\\}
failures=0
check() {
  local arg=$1 want=$2
  windows_args "$work" "$arg"
  if [ "${windows_argv[0]}" != "$want" ]; then
    echo "FAIL: '$arg' gave '${windows_argv[0]}', wanted '$want'"
    failures=$((failures + 1))
  fi
}
check "$work/skins/my.kml" "Z:$w\\skins\\my.kml"        # absolute, existing
check "$work/skins/gone.kml" "Z:$w\\skins\\gone.kml"    # absolute, missing: the program says so
check "$work/skins/../my.kml" "Z:$w\\my.kml"           # made plain
check "skins/my.kml" "Z:$w\\skins\\my.kml"              # relative to the folder run.sh started in
check "setup.LOD" "Z:$w\\setup.LOD"
check "my.kml" "Z:$w\\my.kml"
check "gone.kml" "gone.kml"                             # missing here: as given
check "sample" "sample"                                 # a calculator name, even beside a folder of that name
check "/console" "/console"
check "/model:15c" "/model:15c"
check "/model=15c" "/model=15c"
check "--model" "--model"
check "-console" "-console"
windows_args "$work" /model 15c "$work/my.kml"
if [ "${windows_argv[*]}" != "/model 15c Z:$w\\my.kml" ]; then
  echo "FAIL: several arguments gave '${windows_argv[*]}'"
  failures=$((failures + 1))
fi
if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "windows-args: all cases passed"
