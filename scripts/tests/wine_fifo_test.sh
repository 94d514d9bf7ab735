#!/usr/bin/env bash
# Runs the core tests' Wine FIFO case: makes a FIFO on the host, names it to
# the Windows test program (as a Z: path) and runs that case under Wine. A
# reader that waits on the FIFO is released after 30 s by opening its
# writing end, so that the test fails instead of hanging.
#   usage: wine_fifo_test.sh WINE_RUN TEST_EXE
set -euo pipefail
wine_run=${1:?usage: wine_fifo_test.sh WINE_RUN TEST_EXE}
exe=${2:?usage: wine_fifo_test.sh WINE_RUN TEST_EXE}
dir=$(mktemp -d /tmp/vl-wine-fifo-XXXXXX)
trap 'rm -rf "$dir"' EXIT
mkfifo "$dir/model.vcd"
export VL_WINE_FIFO="Z:${dir//\//\\}\\model.vcd"
"$wine_run" "$exe" --gtest_brief=1 --gtest_filter='WineFifoRefusal.*' &
pid=$!
for _ in $(seq 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "wine_fifo_test: the reader still waits on the FIFO after 30 s" >&2
  exec 3<>"$dir/model.vcd"  # a writer comes and goes: the reader sees the end
  exec 3>&-
  wait "$pid" || true
  exit 1
fi
wait "$pid"
