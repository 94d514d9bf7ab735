"""Writes the sample calculator's KML bitmap skin and its pictures: the face
(sample.png) and the two pictures of the power switch. The pictures are
drawn here from the layout in sample_layout.py and written as PNG files with
Python's zlib.

usage: make_skin.py OUTPUT_FOLDER
"""

import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_layout as L  # noqa: E402

# 5 x 7 glyphs of the legends and labels.
GLYPHS = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11111", "00010", "00100", "00010", "00001", "10001", "01110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "+": ["00000", "00100", "00100", "11111", "00100", "00100", "00000"],
    " ": ["00000"] * 7,
}

BODY = (44, 46, 52)
BEZEL = (22, 23, 26)
LABEL = (200, 200, 190)
DIGIT_KEY = (216, 212, 200)
FUNCTION_KEY = (224, 128, 48)
LEGEND = (24, 24, 24)
SLOT = (12, 12, 14)
KNOB = (170, 170, 176)


class Canvas:
    def __init__(self, width, height, rgb):
        self.width, self.height = width, height
        self.pixels = [[(rgb[0], rgb[1], rgb[2], 255)] * width for _ in range(height)]

    def fill(self, x, y, w, h, rgb, alpha=255):
        for j in range(max(0, y), min(self.height, y + h)):
            row = self.pixels[j]
            for i in range(max(0, x), min(self.width, x + w)):
                row[i] = (rgb[0], rgb[1], rgb[2], alpha)

    def text(self, x, y, text, scale, rgb):
        for k, ch in enumerate(text):
            glyph = GLYPHS[ch]
            for j, bits in enumerate(glyph):
                for i, bit in enumerate(bits):
                    if bit == "1":
                        self.fill(x + (6 * k + i) * scale, y + j * scale, scale, scale, rgb)

    def centred_text(self, rect, text, scale, rgb):
        x, y, w, h = rect
        tw, th = (6 * len(text) - 1) * scale, 7 * scale
        self.text(x + (w - tw) // 2, y + (h - th) // 2, text, scale, rgb)

    def png(self):
        raw = b"".join(b"\0" + b"".join(struct.pack("4B", *p) for p in row) for row in self.pixels)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                chunk(b"IEND", b""))


def shade(rgb, d):
    return tuple(max(0, min(255, c + d)) for c in rgb)


def draw_key(c, rect, legend, function):
    x, y, w, h = rect
    colour = FUNCTION_KEY if function else DIGIT_KEY
    c.fill(x, y, w, h, shade(colour, -70))            # edge
    c.fill(x, y, w - 3, h - 3, shade(colour, 40))     # light top and left
    c.fill(x + 3, y + 3, w - 6, h - 6, colour)
    c.centred_text(rect, legend, 4 if len(legend) == 1 else 3, LEGEND)


def face():
    c = Canvas(L.WIDTH, L.HEIGHT, BODY)
    c.text(16, 14, "VANTREL+ SAMPLE", 2, LABEL)
    dx, dy, dw, dh = L.DISPLAY
    c.fill(dx - 6, dy - 6, dw + 12, dh + 12, BEZEL)
    c.fill(dx, dy, dw, dh, L.DISPLAY_BG)
    for column, rect in ((0, L.SWITCH_LABELS[0]), (1, L.SWITCH_LABELS[1])):
        c.centred_text(rect, "OFF" if column == 0 else "ON", 2, LABEL)
    sx, sy, sw, sh = L.SWITCH
    c.fill(sx, sy, sw, sh, SLOT)
    for code, legend, _label, column, row, function in L.KEYS:
        draw_key(c, L.key_rect(column, row), legend, function)
    c.fill(L.MARKER_XY[0], L.MARKER_XY[1], 2, 2, L.MARKER_RGB)
    return c


def switch_picture(position):
    _sx, _sy, sw, sh = L.SWITCH
    c = Canvas(sw, sh, SLOT)
    knob = sw // 2 - 4
    x = 3 if position == 0 else sw - 3 - knob
    c.fill(x, 3, knob, sh - 6, KNOB)
    c.fill(x + knob // 2 - 1, 6, 3, sh - 12, shade(KNOB, -60))
    return c


def kml():
    lines = ["# Generated by native/sample/make_skin.py; do not edit.",
             "# The skin of the Vantrel+ sample calculator.",
             "global",
             '  title "%s"' % L.TITLE,
             '  author "Vantrel+"',
             '  model "%s"' % L.MODEL,
             '  image "%s.png"' % L.MODEL,
             "end",
             "",
             "display",
             "  offset %d %d" % L.DISPLAY[:2],
             "  size %d %d" % L.DISPLAY[2:],
             "  color 0 %d %d %d" % L.DISPLAY_BG,
             "  color 2 %d %d %d" % L.SEGMENT_RGB,
             "  digits %d" % L.DIGITS,
             "    offset %d %d" % L.DIGIT_OFFSET,
             "    size %d %d" % L.DIGIT_SIZE,
             "  end"]
    for name, (x, y, w, h) in L.SEGMENTS.items():
        lines.append("  segment '%s' rect offset %d %d size %d %d end" % (name, x, y, w, h))
    lines += ["end", ""]
    sx, sy, sw, sh = L.SWITCH
    lines += ["switch 0", "  offset %d %d" % (sx, sy), "  size %d %d" % (sw, sh), "  default %d" % L.SWITCH_DEFAULT]
    for position, name in ((0, "off"), (1, "on")):
        lines += ["  position %d" % position,
                  '    image "switch-%s.png"' % name,
                  "    offset %d %d" % (sx, sy),
                  "    #@switchlabel %d %d %d %d" % L.SWITCH_POSITION_RECTS[position],
                  "  end"]
    lines += ["end", ""]
    for code, legend, _label, column, row, _function in L.KEYS:
        x, y, w, h = L.key_rect(column, row)
        lines += ["button %d  # %s" % (code, legend), "  offset %d %d" % (x, y), "  size %d %d" % (w, h),
                  "  keycode %d" % code, "end"]
    lines += scancode_lines()
    return "\n".join(lines) + "\n"


def scancode_lines():
    """The digits are typed on the PC keyboard too."""
    return ["scancode %d map %d %d end  # %s" % (ord(legend), ord(legend), code, legend)
            for code, legend, _label, _column, _row, _function in L.KEYS if legend.isdigit()]


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    outputs = {"%s.png" % L.MODEL: face().png(),
               "switch-off.png": switch_picture(0).png(),
               "switch-on.png": switch_picture(1).png()}
    for name, data in outputs.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    with open(os.path.join(folder, "%s.kml" % L.MODEL), "w", encoding="utf-8", newline="\n") as f:
        f.write(kml())


if __name__ == "__main__":
    main()
