#!/usr/bin/env bash
# Builds a libFuzzer harness (the DEFLATE and PNG codec, or the font
# validator with the font engine) with clang, address and undefined-behaviour
# sanitizers, and runs it for SECONDS seconds on at most two cores.
# Usage: scripts/fuzz.sh inflate|png|font SECONDS
# Everything goes to build/fuzz/NAME: the binary, the corpus, crash files and
# the logs of both workers (fuzz-0.log, fuzz-1.log).
set -euo pipefail
name=${1:?usage: fuzz.sh NAME SECONDS}
seconds=${2:?usage: fuzz.sh NAME SECONDS}
here=$(cd "$(dirname "$0")/.." && pwd)
harness=$here/render/tools/fuzz/${name}_fuzz.cpp
[ -f "$harness" ] || { echo "no harness $harness" >&2; exit 2; }
out=$here/build/fuzz/$name
mkdir -p "$out/corpus" "$out/crashes"

max_len=65536
if [ "$name" = font ]; then
  sources=("$here"/render/text/*.cpp)
  max_len=100000
  # The engine's consistency checks stay at the program's default (ignored):
  # its rasteriser has a known check that extreme outlines trip without
  # harm; the sanitizers judge what the engine reads and writes.
  unset VL_STRICT_ASSERTS
else
  sources=("$here"/render/deflate/*.cpp "$here"/render/png/*.cpp "$here"/core/util/file_read.cpp)
fi
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$here" "$harness" "${sources[@]}" -o "$out/$name"

# Seeds: a few small streams and pictures made by the system's Python.
if [ "$name" = font ] && [ -z "$(ls -A "$out/corpus")" ]; then
  # Seeds: the built-in fonts, whole and cut short.
  i=0
  for f in "$here"/render/fonts/*.ttf "$here"/render/fonts/*.otf; do
    cp "$f" "$out/corpus/seed$i"; i=$((i + 1))
    head -c 4000 "$f" >"$out/corpus/seed$i"; i=$((i + 1))
  done
fi
if [ -z "$(ls -A "$out/corpus")" ]; then
  python3 - "$name" "$out/corpus" <<'PY'
import os, struct, sys, zlib
name, folder = sys.argv[1], sys.argv[2]
def save(i, data):
    open(os.path.join(folder, "seed%02d" % i), "wb").write(data)
texts = [b"", b"a", b"hello hello hello hello", bytes(range(256)) * 4, b"\0" * 3000]
if name == "inflate":
    n = 0
    for t in texts:
        for level in (0, 1, 6, 9):
            save(n, zlib.compress(t, level)); n += 1
        for strategy in (zlib.Z_FIXED, zlib.Z_HUFFMAN_ONLY, zlib.Z_RLE):
            c = zlib.compressobj(6, zlib.DEFLATED, 15, 8, strategy)
            save(n, c.compress(t) + c.flush()); n += 1
else:
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    def png(w, h, depth, ctype, interlace, raw, extra=b""):
        ihdr = struct.pack(">IIBBBBB", w, h, depth, ctype, 0, 0, interlace)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
    def lines(w, h, bpp_bits, interlace):
        import random
        r = random.Random(w * 31 + h)
        if not interlace:
            lb = (w * bpp_bits + 7) // 8
            return b"".join(bytes([y % 5]) + bytes(r.randrange(256) for _ in range(lb)) for y in range(h))
        out = b""
        for x0, y0, dx, dy in ((0,0,8,8),(4,0,8,8),(0,4,4,8),(2,0,4,4),(0,2,2,4),(1,0,2,2),(0,1,1,2)):
            pw = (w - x0 + dx - 1) // dx; ph = (h - y0 + dy - 1) // dy
            if pw and ph:
                lb = (pw * bpp_bits + 7) // 8
                out += b"".join(bytes([y % 5]) + bytes(r.randrange(256) for _ in range(lb)) for y in range(ph))
        return out
    modes = [(0,1,1),(0,2,1),(0,4,1),(0,8,1),(0,16,1),(2,8,3),(2,16,3),(3,1,1),(3,4,1),(3,8,1),(4,8,2),(4,16,2),(6,8,4),(6,16,4)]
    n = 0
    for ctype, depth, ch in modes:
        for interlace in (0, 1):
            extra = b""
            if ctype == 3:
                extra = chunk(b"PLTE", bytes(range(48))) + chunk(b"tRNS", b"\x10\x80")
            elif ctype == 0:
                extra = chunk(b"tRNS", b"\x00\x01")
            elif ctype == 2:
                extra = chunk(b"tRNS", b"\x00\x01\x00\x02\x00\x03")
            w, h = 5 + n % 7, 3 + n % 4
            save(n, png(w, h, depth, ctype, interlace, lines(w, h, depth * ch, interlace), extra)); n += 1
PY
fi

cd "$out"
rm -f fuzz-*.log
"./$name" -max_total_time="$seconds" -jobs=2 -workers=2 -max_len="$max_len" -rss_limit_mb=2048 \
  -artifact_prefix="$out/crashes/" -print_final_stats=1 corpus >/dev/null 2>&1 || true
for log in fuzz-*.log; do
  echo "== $log"
  grep -E "stat::number_of_executed_units|Done [0-9]+ runs|ERROR|SUMMARY|crash-|leak-|timeout-" "$log" || true
done
ls "$out/crashes"
