#!/usr/bin/env python3
"""Writes a synthetic bitmap skin (sample.kml with its PNG pictures) for
vl_render_skin: a 400 x 800 calculator body with a twelve-digit seven-segment
display, 40 keys, two annunciators and a two-position slide switch.

    python3 make_sample_skin.py OUT_DIR
"""
import os
import struct
import sys
import zlib


def write_png(path, width, height, pixels):
    """pixels: width*height ints 0xAARRGGBB, top-down rows."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            p = pixels[y * width + x]
            raw += bytes(((p >> 16) & 255, (p >> 8) & 255, p & 255, (p >> 24) & 255))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def fill(pixels, width, x0, y0, w, h, color, radius=0):
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            dx = max(x0 + radius - x, 0, x - (x0 + w - 1 - radius))
            dy = max(y0 + radius - y, 0, y - (y0 + h - 1 - radius))
            if dx * dx + dy * dy <= radius * radius:
                pixels[y * width + x] = color


W, H = 400, 800
DISPLAY = (40, 60, 320, 100)
CELL = (24, 40)
KEY_COLORS = [0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xFF8000, 0xFF0080]


def base_picture():
    p = [0] * (W * H)
    for y in range(H):
        shade = 0x28 + y * 0x18 // H
        for x in range(W):
            p[y * W + x] = 0xFF000000 | shade << 16 | shade << 8 | (shade + 6)
    fill(p, W, 20, 40, 360, 140, 0xFF141414, 10)  # display bezel
    fill(p, W, *DISPLAY, 0xFFA0A890)
    # Annunciator marks inside the display (dark pixels of the base picture).
    fill(p, W, DISPLAY[0] + 12, DISPLAY[1] + 82, 22, 8, 0xFF202020, 2)
    fill(p, W, DISPLAY[0] + 48, DISPLAY[1] + 82, 22, 8, 0xFF202020, 2)
    for row in range(8):
        for col in range(5):
            x, y = 30 + col * 70, 240 + row * 66
            color = 0xFFD08020 if (row, col) == (1, 0) else 0xFF5A5A60
            fill(p, W, x + 2, y + 3, 60, 50, 0xFF101012, 8)  # shadow
            fill(p, W, x, y, 60, 50, color, 8)
            fill(p, W, x + 4, y + 4, 52, 10, 0xFF7A7A80 if color != 0xFFD08020 else 0xFFE8A040, 4)
    fill(p, W, 150, 196, 100, 24, 0xFF101010, 4)  # switch slot
    return p


def segment_picture():
    """A colour-coded seven-segment digit with a decimal point, four times
    the cell size (96 x 160), white elsewhere."""
    w, h = CELL[0] * 4, CELL[1] * 4
    p = [0xFFFFFFFF] * (w * h)
    t = 10  # bar thickness
    bars = {
        0: (14, 4, 60, t),        # a
        1: (72, 12, t, 64),       # b
        2: (72, 84, t, 64),       # c
        3: (14, 146, 60, t),      # d
        4: (4, 84, t, 64),        # e
        5: (4, 12, t, 64),        # f
        6: (14, 75, 60, t),       # g
    }
    for seg, (x, y, bw, bh) in bars.items():
        fill(p, w, x, y, bw, bh, 0xFF000000 | KEY_COLORS[seg], 4)
    fill(p, w, 84, 146, 10, 10, 0xFF000000 | KEY_COLORS[7], 5)  # h: the point
    return w, h, p


def switch_picture(position):
    p = [0] * (96 * 20)
    fill(p, 96, 0, 0, 96, 20, 0xFF303034, 4)
    fill(p, 96, 4 if position == 0 else 48, 2, 44, 16, 0xFFC8C8C8, 4)
    return p


def kml():
    segs = "\n".join(
        "    segment '%s' color %d %d %d end" % (chr(ord('a') + i), c >> 16, (c >> 8) & 255, c & 255)
        for i, c in enumerate(KEY_COLORS))
    keys = []
    code = 11
    for row in range(8):
        for col in range(5):
            keys.append("button %d size 60 50 offset %d %d end" % (code, 30 + col * 70, 240 + row * 66))
            code += 1
    return """global
  title "Sample" model "sample" image "sample.png"
end
display
  size %d %d offset %d %d
  color 0 160 168 144
  color 2 20 24 16
  digits 12 offset 14 20 size %d %d end
  segments image "segments.png" offset 0 0 size %d %d
%s
  end
  annunciator 0 size 22 8 offset 12 82 end
  annunciator 1 size 22 8 offset 48 82 end
end
switch 0 size 96 20 offset 152 198 default 1
  position 0 image "switch0.png" end
  position 1 image "switch1.png" end
end
%s
""" % (DISPLAY[2], DISPLAY[3], DISPLAY[0], DISPLAY[1], CELL[0], CELL[1], CELL[0] * 4, CELL[1] * 4, segs,
       "\n".join(keys))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, "sample.png"), W, H, base_picture())
    sw, sh, sp = segment_picture()
    write_png(os.path.join(out, "segments.png"), sw, sh, sp)
    for n in (0, 1):
        write_png(os.path.join(out, "switch%d.png" % n), 96, 20, switch_picture(n))
    with open(os.path.join(out, "sample.kml"), "w") as f:
        f.write(kml())
    print(os.path.join(out, "sample.kml"))


if __name__ == "__main__":
    main()
