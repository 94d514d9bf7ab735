#!/usr/bin/python3
"""Makes the Large Screen's three outline fonts from fonts of the Debian
archive, each subset to the characters the Large Screen draws (printable
ASCII, the HP Roman-8 upper half, the HP-75's special characters and the
arrows): Inconsolata (fonts-inconsolata, OFL), JetBrains Mono Regular
(fonts-jetbrains-mono, OFL) and, renamed "Vantrel Terminal Code", DejaVu Sans
Mono (fonts-dejavu-core, Bitstream Vera licence). Needs python3-fonttools.
The output is byte for byte the same on every run.

Usage: make_terminal_fonts.py [OUTDIR]   (default: the folder of this script)
"""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

SOURCES = [
    ("/usr/share/fonts/truetype/inconsolata/Inconsolata.otf", "terminal_inconsolata.otf", None),
    ("/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf", "terminal_jetbrains_mono.ttf", None),
    ("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "terminal_vantrel_code.ttf", "Vantrel Terminal Code"),
]
STAMP = 0x7C259DC0  # 2010-01-01 in the head table's seconds since 1904

CHARS = set(range(0x20, 0x7F)) | set(range(0xA0, 0x180)) | {
    0x0192, 0x02C6, 0x02DC, 0x0393, 0x0394, 0x03A3, 0x03A6, 0x03A9, 0x03B1, 0x03B2, 0x03B4, 0x03B5, 0x03B8,
    0x03BB, 0x03C0, 0x03C3, 0x03C4, 0x2014, 0x20A4, 0x2190, 0x2191, 0x2192, 0x2193, 0x2260, 0x22A2, 0x2592,
    0x25A0}


def make(source, target, family):
    options = subset.Options()
    options.layout_features = []
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13]
    options.hinting = False
    options.notdef_outline = True
    font = TTFont(source, recalcTimestamp=False)
    sub = subset.Subsetter(options)
    sub.populate(unicodes=sorted(CHARS))
    sub.subset(font)
    if family:
        names = font["name"]
        for record in list(names.names):
            if record.nameID in (1, 4, 16):
                record.string = family
            elif record.nameID == 6:
                record.string = family.replace(" ", "")
            elif record.nameID == 3:
                record.string = family + " (derived font of the Vantrel+ program)"
    font["head"].created = font["head"].modified = STAMP
    font.save(target, reorderTables=True)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for source, name, family in SOURCES:
        make(source, os.path.join(out, name), family)


if __name__ == "__main__":
    main()
