#!/usr/bin/env bash
# Builds the libFuzzer harness of the magnetic card file reader with clang,
# address and undefined-behaviour sanitizers and runs it for SECONDS seconds.
# Usage: scripts/fuzz-cards.sh SECONDS
# Everything goes to build/fuzz/magcard: the binary, the corpus and crash files.
set -euo pipefail
seconds=${1:?usage: fuzz-cards.sh SECONDS}
here=$(cd "$(dirname "$0")/.." && pwd)
out=$here/build/fuzz/magcard
mkdir -p "$out/corpus" "$out/crashes"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$here" $(xml2-config --cflags) "$here/peripherals/cards/tools/fuzz/magcard_fuzz.cpp" \
  "$here"/peripherals/cards/magcard_file.cpp "$here"/peripherals/cards/card_info.cpp \
  "$here"/core/state/state_xml.cpp "$here"/core/state/state_text_writer.cpp "$here"/core/util/utf8_decode.cpp \
  "$here"/core/util/file_read.cpp "$here"/core/util/save_temp.cpp "$here"/core/util/strings.cpp "$here"/core/util/diagnostics.cpp "$here"/core/util/log_text.cpp \
  "$here"/core/util/posix/*.cpp $(xml2-config --libs) -o "$out/magcard"
if [ -z "$(ls -A "$out/corpus")" ]; then
  python3 - "$out/corpus" <<'PY'
import os, sys
words = "".join("  <word>%07x</word>\n" % (i * 0x10101) for i in range(34))
slot = ('  <card-slot pac="std" id="SD-01" file="SD-01.xml" name="n" title="t" A="a" B="" C="" D="" E="" '
        'side="1" clipped="0" labelled="1"/>\n')
for i, extra in enumerate(["", slot]):
    text = ('<?xml version="1.0"?>\n<magcard version="1.0" word-size="28" word-count="34" write-protect="%d">\n'
            % (i & 1)) + words + extra + "</magcard>\n"
    open(os.path.join(sys.argv[1], "seed%d" % i), "w").write(text)
PY
fi
cd "$out/crashes"
"$out/magcard" -max_total_time="$seconds" -max_len=65536 "$out/corpus" 2>&1 | tail -n 20
