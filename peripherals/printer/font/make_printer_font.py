#!/usr/bin/python3
"""Makes the printer font "HPprinter" from the HP-41 printer's glyph table.

The glyphs are the 5 x 7 dot patterns of core/printer/helios_glyphs.cpp (128
glyphs by character code, bit 0 the top row), each dot its own contour. The
em square is 1024 units; a dot column is 107 units wide and a dot row 86
units high; the first column is centred 53 units right of the glyph origin
and the bottom row 37 units above the baseline, so that a glyph drawn at a
printed character's cell covers the paper dots it stands for.

Lower-case codes carry the printer's symbols: 102 down arrow, 103 x-bar,
110 not equal, 114 right arrow, 117 up arrow, 120 multiply, 122 Sigma. The
symbols that the HP-41 table does not hold are left out of the font; the
paper is drawn with their dots instead. The output is the same bytes on
every run.

Usage: make_printer_font.py GLYPH_TABLE.cpp OUT.ttf
"""
import re
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UNITS = 1024
COLUMN = 107
ROW = 86
FIRST_COLUMN_CENTRE = 53
BOTTOM_ROW_CENTRE = 37
ADVANCE = 7 * COLUMN
# A dot: an octagon inside its column and row, a little narrower than both
# so that neighbouring dots stay apart.
DOT_W = 92
DOT_H = 74
DOT_CUT = 22
STAMP = 0x7C259DC0  # 2010-01-01 in the head table's seconds since 1904

ASCII_CODES = ([32, 37, 42, 43] + list(range(45, 58)) + list(range(60, 64)) + list(range(65, 91)) +
               list(range(97, 102)) + [105])
# Font code -> glyph table index of the symbol it carries.
SYMBOLS = {102: 7, 103: 2, 110: 29, 114: 125, 117: 94, 120: 1, 122: 126}


def read_glyphs(path):
    text = open(path, encoding="utf-8").read()
    body = text[text.index("helios_glyphs[HELIOS_GLYPH_COUNT][HELIOS_GLYPH_COLUMNS] ="):]
    groups = re.findall(r"\{\s*(0x[0-9a-fA-F]{2})\s*,\s*(0x[0-9a-fA-F]{2})\s*,\s*(0x[0-9a-fA-F]{2})\s*,"
                        r"\s*(0x[0-9a-fA-F]{2})\s*,\s*(0x[0-9a-fA-F]{2})\s*\}", body)
    if len(groups) != 128:
        sys.exit("make_printer_font: expected 128 glyphs in %s, found %d" % (path, len(groups)))
    return [[int(b, 16) for b in g] for g in groups]


def dot_glyph(columns):
    pen = TTGlyphPen(None)
    for c, bits in enumerate(columns):
        for r in range(7):
            if not bits >> r & 1:
                continue
            cx = FIRST_COLUMN_CENTRE + COLUMN * c
            cy = BOTTOM_ROW_CENTRE + ROW * (6 - r)
            x0, x1 = cx - DOT_W // 2, cx + DOT_W // 2
            y0, y1 = cy - DOT_H // 2, cy + DOT_H // 2
            k = DOT_CUT
            # Clockwise, as TrueType outlines are.
            for i, p in enumerate([(x0, y0 + k), (x0, y1 - k), (x0 + k, y1), (x1 - k, y1), (x1, y1 - k),
                                   (x1, y0 + k), (x1 - k, y0), (x0 + k, y0)]):
                (pen.moveTo if i == 0 else pen.lineTo)(p)
            pen.closePath()
    return pen.glyph()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    table = read_glyphs(sys.argv[1])
    sources = {code: code for code in ASCII_CODES}
    sources.update(SYMBOLS)
    codes = sorted(sources)
    names = [".notdef"] + ["c%03d" % code for code in codes]
    glyphs = {".notdef": TTGlyphPen(None).glyph()}
    for code in codes:
        glyphs["c%03d" % code] = dot_glyph(table[sources[code]])
    fb = FontBuilder(UNITS, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({code: "c%03d" % code for code in codes})
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (ADVANCE if name != ".notdef" else ADVANCE, 0) for name in names})
    fb.setupHorizontalHeader(ascent=700, descent=-100)
    fb.setupNameTable({"familyName": "HPprinter", "styleName": "Regular",
                       "copyright": "Derived from the printer glyph table of the Vantrel+ program."})
    fb.setupOS2(sTypoAscender=700, sTypoDescender=-100, usWinAscent=700, usWinDescent=100, sCapHeight=593,
                sxHeight=421)
    fb.setupPost()
    fb.font["head"].created = STAMP
    fb.font["head"].modified = STAMP
    fb.save(sys.argv[2])


main()
