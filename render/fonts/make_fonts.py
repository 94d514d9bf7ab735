#!/usr/bin/python3
"""Makes the program's built-in fonts from free fonts of the Debian archive.

Sources: TeX Gyre Heros (fonts-texgyre, GUST Font License) and DejaVu Sans
Condensed Bold (fonts-dejavu-extra, Bitstream Vera licence and its DejaVu
changes). Each font is subset to the characters the program draws, renamed,
and given its private-use glyphs, drawn here from outlines of the source
font and a few plain polygons. The output is byte for byte the same on every
run.

Usage: make_fonts.py [OUTDIR]   (default: the folder of this script)
"""
import os
import sys

from fontTools import subset
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable

HEROS = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-%s.otf"
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"
STAMP = 0x7C259DC0  # 2010-01-01 in the head table's seconds since 1904

COPYRIGHT_HEROS = ("Copyright 2007-2011 for TeX Gyre extensions by B. Jackowski, J.M. Nowacki et al. "
                   "(on behalf of TeX users groups). Derived font of the Vantrel+ program.")
LICENSE_HEROS = "This font is distributed under the GUST Font License (see GUST-FONT-LICENSE.txt)."
COPYRIGHT_DEJAVU = ("Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved. DejaVu changes are in the "
                    "public domain. Derived font of the Vantrel+ program.")
LICENSE_DEJAVU = "This font is distributed under the Bitstream Vera licence (see LICENSE-DejaVu.txt)."


def span(a, b):
    return set(range(a, b + 1))


ASCII = span(0x20, 0x7E)
GREEK = span(0x391, 0x3A1) | span(0x3A3, 0x3A9) | span(0x3B1, 0x3C9)
LEGEND_CHARS = (ASCII | span(0xA0, 0xFF) | GREEK |
                {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x2030, 0x2032, 0x2033,
                 0x2039, 0x203A, 0x2044, 0x20AC, 0x2122, 0x2126, 0x2190, 0x2191, 0x2192, 0x2193, 0x2202,
                 0x2206, 0x220F, 0x2211, 0x2212, 0x221A, 0x221E, 0x2248, 0x2260, 0x2264, 0x2265})
FALLBACK_CHARS = (ASCII | span(0xA0, 0xFF) | GREEK | span(0x2010, 0x2044) | span(0x2070, 0x208E) |
                  span(0x2100, 0x215F) | span(0x2190, 0x21FF) | span(0x2200, 0x22FF) | span(0x2300, 0x23FF) |
                  span(0x2460, 0x2473) | span(0x25A0, 0x25FF) | {0x2794, 0x2B06, 0x2B07, 0x2B05, 0x27A1})
VARIABLE_CHARS = {ord(c) for c in "EHxyz"}
KEYBOARD_CHARS = (ASCII | GREEK & {ord(c) for c in "ΣΔΩΠΦΓΛΘαβγδεθλμπστφω"} |
                  {0xB0, 0xB1, 0xB2, 0xB3, 0xB5, 0xB7, 0xD7, 0xF7, 0xAC, 0xAB, 0xBB, 0xBD, 0xBC, 0xA7,
                   0x2190, 0x2191, 0x2192, 0x2193, 0x2212, 0x2260, 0x2264, 0x2265, 0x221A, 0x221E, 0x2248})


# Private-use and composed glyphs. A glyph is a list of pieces laid out left
# to right: ("t", text, scale, rise) draws source glyphs; ("s", top, bottom,
# scale) stacks two source glyphs over one another (top raised); ("p", points,
# advance) is a polygon in font units relative to the pen.
def arrow_right(w, h, shaft):
    m = h / 2
    return [("p", [(40, m - shaft), (40, m + shaft), (w - h / 2, m + shaft), (w - h / 2, h), (w, m),
                   (w - h / 2, 0), (w - h / 2, m - shaft)], w + 60)]


def arrow_up(w, h, shaft):
    c = w / 2
    return [("p", [(c - shaft, 0), (c - shaft, h - w / 2), (0, h - w / 2), (c, h), (w, h - w / 2),
                   (c + shaft, h - w / 2), (c + shaft, 0)], w + 80)]


def ring(x0, y0, x1, y1, t):
    # an outer rectangle clockwise and an inner one the other way
    return [("p", [(x0, y0), (x0, y1), (x1, y1), (x1, y0)], 0),
            ("p", [(x0 + t, y0 + t), (x1 - t, y0 + t), (x1 - t, y1 - t), (x0 + t, y1 - t)], 0)]


GREATER_LESS = [("s", ">", "<", 0.62)]
EMBLEM = ring(40, -20, 940, 720, 70) + [("p", [(40, 300), (40, 400), (940, 400), (940, 300)], 1000)]
LEGEND_EXTRA = {
    0xE000: EMBLEM,
    0xE002: GREATER_LESS,
    0xE102: [("p", [(60, 0), (60, 700), (640, 700), (640, 0)], 700)],
    0xE108: arrow_right(900, 520, 80),
    0xE109: arrow_up(560, 720, 75),
}
SUP = 0.62
KEYBOARD_EXTRA = {
    0x2277: GREATER_LESS,
    0x22A2: [("p", [(80, 0), (80, 720), (170, 720), (170, 405), (620, 405), (620, 315), (170, 315),
                    (170, 0)], 700)],
    0xE100: [("t", "x", 1, 0)] + GREATER_LESS + [("t", "y", 1, 0)],
    0xE101: [("t", "R\u2193", 1, 0)],
    0xE102: [("t", "\u03a3+", 1, 0)],
    0xE103: [("t", "\u03a3\u2212", 1, 0)],
    0xE104: [("t", "\u221ax", 1, 0)],
    0xE105: [("t", "x", 1, 0), ("t", "2", SUP, 400)],
    0xE106: [("t", "y", 1, 0), ("t", "x", SUP, 400)],
    0xE107: [("t", "1/x", 1, 0)],
    0xE108: [("t", "10", 1, 0), ("t", "x", SUP, 400)],
    0xE109: [("t", "e", 1, 0), ("t", "x", SUP, 400)],
    0xE10A: [("t", "x=y?", 1, 0)],
    0xE10B: [("t", "x\u2264y?", 1, 0)],
    0xE10C: [("t", "x>y?", 1, 0)],
    0xE10D: [("t", "x=0?", 1, 0)],
    0xE10E: [("t", "LAST", 1, 0), ("t", "x", 1, 0)],
    0xE10F: [("t", "ENTER", 1, 0)] + arrow_up(420, 640, 60),
    0xE110: [("p", [(40, 330), (330, 620), (330, 420), (760, 420), (760, 240), (330, 240), (330, 40)], 820)],
    0xE111: arrow_up(560, 720, 75),
    0xE112: [("p", [(60, 0), (60, 700), (640, 700), (640, 0)], 700)],
    0xE113: arrow_right(900, 520, 80),
    0xE114: [("t", "X<>", 1, 0)],
    0xE115: [("t", "%CH", 1, 0)],
    0xE116: [("t", "\u03c3", 1, 0), ("t", "+", SUP, 0)],
    0xE117: [("t", "CL\u03a3", 1, 0)],
    0xE118: ring(40, 0, 700, 720, 70) + [("p", [], 740)],
}


# The circled numbers 11 to 20, which the fallback's source lacks.
FALLBACK_EXTRA = {0x2460 + n - 1: [("c", str(n), 0.42)] for n in range(11, 21)}


def draw_pieces(pieces, source_set, source_cmap, out_pen, cubic):
    """Draws the pieces into out_pen; returns the advance width."""
    target = Cu2QuPen(out_pen, 1.0, reverse_direction=True) if cubic else out_pen
    x = 0

    def put(ch, scale, dx, dy):
        glyph = source_set[source_cmap[ord(ch)]]
        glyph.draw(TransformPen(target, (scale, 0, 0, scale, dx, dy)))
        return glyph.width * scale

    for piece in pieces:
        if piece[0] == "t":
            _, text, scale, rise = piece
            for ch in text:
                x += put(ch, scale, x, rise)
        elif piece[0] == "s":
            _, top, bottom, scale = piece
            wide = max(source_set[source_cmap[ord(c)]].width for c in (top, bottom)) * scale
            for ch, rise in ((top, 330), (bottom, -20)):
                w = source_set[source_cmap[ord(ch)]].width * scale
                put(ch, scale, x + (wide - w) / 2 + 40, rise)
            x += wide + 80
        elif piece[0] == "c":
            # a number in a circle: the circle glyph, the digits inside it
            _, digits, scale = piece
            circle = source_set[source_cmap[0x25CB]]
            box = BoundsPen(source_set)
            circle.draw(box)
            x0, y0, x1, y1 = box.bounds
            wide = sum(source_set[source_cmap[ord(c)]].width for c in digits) * scale
            digit_box = BoundsPen(source_set)
            source_set[source_cmap[ord("0")]].draw(digit_box)
            high = digit_box.bounds[3] * scale
            circle.draw(TransformPen(target, (1, 0, 0, 1, x, 0)))
            dx = x + (x0 + x1 - wide) / 2
            for ch in digits:
                dx += put(ch, scale, dx, (y0 + y1 - high) / 2)
            x += circle.width
        else:
            _, points, advance = piece
            if points:
                out_pen.moveTo((round(x + points[0][0]), round(points[0][1])))
                for px, py in points[1:]:
                    out_pen.lineTo((round(x + px), round(py)))
                out_pen.closePath()
            x += advance
    return round(x)


def load_subset(path, chars, keep_kern):
    font = TTFont(path, recalcTimestamp=False)
    have = set(font.getBestCmap())
    options = subset.Options()
    options.layout_features = ["kern"] if keep_kern else []
    options.hinting = False
    options.notdef_outline = True
    options.glyph_names = False
    options.name_IDs = []
    options.drop_tables += ["GSUB", "GDEF", "FFTM", "gasp", "DSIG", "VORG"]
    if not keep_kern:
        options.drop_tables += ["GPOS", "kern"]
    sub = subset.Subsetter(options)
    sub.populate(unicodes=sorted(chars & have))
    sub.subset(font)
    return font


def to_truetype(font):
    order = font.getGlyphOrder()
    glyphs = font.getGlyphSet()
    glyf = newTable("glyf")
    glyf.glyphOrder = order
    glyf.glyphs = {}
    for name in order:
        pen = TTGlyphPen(None)
        glyphs[name].draw(Cu2QuPen(pen, 1.0, reverse_direction=True))
        glyf.glyphs[name] = pen.glyph()
    del font["CFF "]
    font["glyf"] = glyf
    font["loca"] = newTable("loca")
    font.sfntVersion = "\x00\x01\x00\x00"
    maxp = font["maxp"]
    maxp.tableVersion = 0x00010000
    for field in ("maxZones",):
        setattr(maxp, field, 1)
    for field in ("maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
                  "maxStackElements", "maxSizeOfInstructions", "maxComponentElements", "maxComponentDepth",
                  "maxPoints", "maxContours", "maxCompositePoints", "maxCompositeContours"):
        setattr(maxp, field, 0)
    font["head"].glyphDataFormat = 0


def add_glyphs(font, extra, source):
    source_set = source.getGlyphSet()
    source_cmap = source.getBestCmap()
    order = list(font.getGlyphOrder())
    glyf = font["glyf"]
    for cp in sorted(extra):
        name = "uni%04X" % cp
        pen = TTGlyphPen(None)
        advance = draw_pieces(extra[cp], source_set, source_cmap, pen, "CFF " in source)
        order.append(name)
        glyf.glyphs[name] = pen.glyph()
        font["hmtx"].metrics[name] = (advance, 0)
        for table in font["cmap"].tables:
            if table.isUnicode():
                table.cmap[cp] = name
    font.setGlyphOrder(order)
    glyf.glyphOrder = order
    for name in order:
        g = glyf[name]
        g.recalcBounds(glyf)
        font["hmtx"].metrics[name] = (font["hmtx"].metrics[name][0], getattr(g, "xMin", 0))
    font["maxp"].numGlyphs = len(order)
    if "post" in font:
        font["post"].formatType = 3.0
        font["post"].extraNames = []
        font["post"].mapping = {}


def rename(font, family, style, weight, copyright_text, license_text):
    name = font["name"]
    name.names = []
    full = "%s %s" % (family, style)
    ps = full.replace(" ", "")
    for nid, text in ((0, copyright_text), (1, family), (2, style), (3, ps + ";1.000"), (4, full),
                      (5, "Version 1.000"), (6, ps), (13, license_text)):
        name.setName(text, nid, 3, 1, 0x409)
    font["OS/2"].usWeightClass = weight
    font["head"].created = STAMP
    font["head"].modified = STAMP
    if "CFF " in font:
        cff = font["CFF "].cff
        cff.fontNames = [ps]
        top = cff.topDictIndex[0]
        top.FullName = full
        top.FamilyName = family
        top.Notice = copyright_text


def save(font, folder, file_name):
    path = os.path.join(folder, file_name)
    font.save(path, reorderTables=True)
    return path


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(folder, exist_ok=True)
    bold = TTFont(HEROS % "bold", recalcTimestamp=False)

    legend = load_subset(HEROS % "bold", LEGEND_CHARS, True)
    to_truetype(legend)
    add_glyphs(legend, LEGEND_EXTRA, bold)
    rename(legend, "Vantrel Legend", "Bold", 700, COPYRIGHT_HEROS, LICENSE_HEROS)
    save(legend, folder, "vantrel_legend_bold.ttf")

    fallback = load_subset(DEJAVU, FALLBACK_CHARS, True)
    add_glyphs(fallback, FALLBACK_EXTRA, TTFont(DEJAVU, recalcTimestamp=False))
    rename(fallback, "Vantrel Fallback Condensed", "Bold", 700, COPYRIGHT_DEJAVU, LICENSE_DEJAVU)
    save(fallback, folder, "vantrel_fallback_condensed_bold.ttf")

    variables = load_subset(HEROS % "bolditalic", VARIABLE_CHARS, False)
    rename(variables, "Vantrel Card Variables", "Bold Italic", 700, COPYRIGHT_HEROS, LICENSE_HEROS)
    save(variables, folder, "vantrel_card_variables.otf")

    # The source family has no Medium weight: Medium is made from Regular.
    for style, source_name, weight, file_name in (("Regular", "regular", 400, "vantrel_heros_regular.ttf"),
                                                  ("Medium", "regular", 500, "vantrel_heros_medium.ttf"),
                                                  ("Bold", "bold", 700, "vantrel_heros_bold.ttf")):
        source = TTFont(HEROS % source_name, recalcTimestamp=False)
        font = load_subset(HEROS % source_name, KEYBOARD_CHARS, True)
        to_truetype(font)
        add_glyphs(font, KEYBOARD_EXTRA, source)
        rename(font, "Vantrel Heros", style, weight, COPYRIGHT_HEROS, LICENSE_HEROS)
        save(font, folder, file_name)


if __name__ == "__main__":
    main()
