#!/usr/bin/python3
"""Makes the Large Screen's 8 x 16 bitmap glyph tables from bitmap fonts of
the Debian archive: Spleen 8x16 (fonts-spleen, BSD licence) for font 0 and
Terminus 16 (xfonts-terminus, OFL) for font 1, read through pcf2bdf. The small
control-character glyphs stack the two letters of each control name in the
4x6 misc-fixed font (xfonts-base, public domain). The output is byte for byte
the same on every run.

Usage: make_video_fonts.py [OUTFILE]   (default: render/hp75/video_font_data.cpp)
"""
import os
import re
import subprocess
import sys

MISC = "/usr/share/fonts/X11/misc/"
SPLEEN = MISC + "spleen-8x16.pcf.gz"
TERMINUS = MISC + "ter-u16n_unicode.pcf.gz"
FIXED = MISC + "4x6.pcf.gz"

# HP Roman-8, A0-FF.
ROMAN8 = [
    0x00A0, 0x00C0, 0x00C2, 0x00C8, 0x00CA, 0x00CB, 0x00CE, 0x00CF, 0x00B4, 0x0060, 0x02C6, 0x00A8, 0x02DC,
    0x00D9, 0x00DB, 0x20A4, 0x00AF, 0x00DD, 0x00FD, 0x00B0, 0x00C7, 0x00E7, 0x00D1, 0x00F1, 0x00A1, 0x00BF,
    0x00A4, 0x00A3, 0x00A5, 0x00A7, 0x0192, 0x00A2, 0x00E2, 0x00EA, 0x00F4, 0x00FB, 0x00E1, 0x00E9, 0x00F3,
    0x00FA, 0x00E0, 0x00E8, 0x00F2, 0x00F9, 0x00E4, 0x00EB, 0x00F6, 0x00FC, 0x00C5, 0x00EE, 0x00D8, 0x00C6,
    0x00E5, 0x00ED, 0x00F8, 0x00E6, 0x00C4, 0x00EC, 0x00D6, 0x00DC, 0x00C9, 0x00EF, 0x00DF, 0x00D4, 0x00C1,
    0x00C3, 0x00E3, 0x00D0, 0x00F0, 0x00CD, 0x00CC, 0x00D3, 0x00D2, 0x00D5, 0x00F5, 0x0160, 0x0161, 0x00DA,
    0x0178, 0x00FF, 0x00DE, 0x00FE, 0x00B7, 0x00B5, 0x00B6, 0x00BE, 0x2014, 0x00BC, 0x00BD, 0x00AA, 0x00BA,
    0x00AB, 0x25A0, 0x00BB, 0x00B1, 0x0000,
]

# The HP-75's characters 0-31 (0: none; 2 is x with a macron over it).
HP75_SPECIAL = [
    0x0394, 0x00B0, -1, 0x2190, 0x03B1, 0x03B2, 0x0393, 0, 0x007E, 0x03C3, 0x22A2, 0x03BB, 0x00B5, 0, 0x03C4,
    0x03A6, 0x03B8, 0x03A9, 0x03B4, 0x03B5, 0x03C0, 0x00C4, 0x00E4, 0x00D6, 0x00F6, 0x00DC, 0x00FC, 0, 0x03A3,
    0x2260, 0x00A3, 0x2592,
]

# Characters neither font has, drawn as a near one: the lira sign as the pound sign.
STAND_INS = {0x20A4: 0x00A3}

CONTROL_NAMES = ["NU", "SH", "SX", "EX", "ET", "EQ", "AK", "BL", "BS", "HT", "LF", "VT", "FF", "CR", "SO", "SI",
                 "DL", "D1", "D2", "D3", "D4", "NK", "SY", "EB", "CN", "EM", "SB", "EC", "FS", "GS", "RS", "US"]


def read_bdf(path, height, ascent):
    """Code point -> rows (one byte per row, bit 7 leftmost) of a cell."""
    text = subprocess.run(["pcf2bdf", path], check=True, capture_output=True, text=True).stdout
    glyphs = {}
    for block in re.findall(r"STARTCHAR.*?ENDCHAR", text, re.S):
        code = int(re.search(r"ENCODING (-?\d+)", block).group(1))
        w, h, x, y = map(int, re.search(r"BBX (-?\d+) (-?\d+) (-?\d+) (-?\d+)", block).group(1, 2, 3, 4))
        bits = block.split("BITMAP")[1].split()[:-1]
        rows = [0] * height
        top = ascent - (y + h)
        for i, word in enumerate(bits):
            r = top + i
            if 0 <= r < height:
                value = int(word, 16) >> (len(word) * 4 - 8) if len(word) * 4 >= 8 else int(word, 16) << 4
                rows[r] = (value >> x) & 0xFF if x >= 0 else (value << -x) & 0xFF
        glyphs[code] = rows
    return glyphs


def blank():
    return [0] * 16


def control_glyph(fixed, name):
    rows = blank()
    for k, letter in enumerate(name):
        small = fixed.get(ord(letter), [0] * 6)
        for i in range(6):
            rows[2 + 6 * k + i] |= (small[i] >> (4 * k)) & 0xFF
    return rows


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "hp75",
                                                              "video_font_data.cpp")
    spleen = read_bdf(SPLEEN, 16, 12)
    terminus = read_bdf(TERMINUS, 16, 12)
    fixed = read_bdf(FIXED, 6, 5)
    fonts = [spleen, terminus]

    def pick(font, code):
        if code == 0:
            return blank()
        return font.get(code) or font.get(STAND_INS.get(code, -1)) or blank()

    def upper(font, code):  # Spleen lacks a few Roman-8 characters: Terminus's serve
        return font.get(code) and pick(font, code) or pick(terminus, code)

    def special(font, code):
        if code == 0:
            return blank()
        if code == -1:  # x with a macron
            return [a | b for a, b in zip(pick(font, ord("x")), pick(font, 0xAF))]
        return font.get(code) or pick(terminus, code)

    tables = {
        "video_control_glyphs": [control_glyph(fixed, n) for n in CONTROL_NAMES],
        "video_printable_glyphs": [[pick(f, c) for c in range(32, 127)] for f in fonts],
        "video_upper_glyphs": [[upper(f, c) for c in ROMAN8] for f in fonts],
        "video_status_glyphs": [[special(f, c) for c in HP75_SPECIAL] for f in fonts],
    }
    lines = ["// Made by render/fonts/make_video_fonts.py from Spleen 8x16 (font 0), Terminus 16 (font 1) and",
             "// the 4x6 misc-fixed font (the control names); do not edit.",
             '#include "render/hp75/video_font_data.h"', ""]

    def emit(rows):
        return "{" + ", ".join("0x%02X" % r for r in rows) + "}"

    lines.append("const uint8_t video_control_glyphs[32][16] = {")
    lines += ["    %s," % emit(g) for g in tables["video_control_glyphs"]]
    lines.append("};")
    for name, count in (("video_printable_glyphs", 95), ("video_upper_glyphs", 96), ("video_status_glyphs", 32)):
        lines.append("const uint8_t %s[2][%d][16] = {" % (name, count))
        for font in tables[name]:
            lines.append("    {")
            lines += ["        %s," % emit(g) for g in font]
            lines.append("    },")
        lines.append("};")
    lines.append("const uint8_t video_arrow_glyph[16] = %s;" % emit(pick(terminus, 0x2190)))
    with open(out, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
