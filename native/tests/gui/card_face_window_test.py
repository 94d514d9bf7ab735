"""GUI test of the card drawn in the calculator face under Wine: writes a
small HP-67-like test machine (a definition with the card reader and a
firmware of one word that jumps to itself, a one-colour picture and a KML skin with keys A to E and a
card rectangle above them), starts vantrel.exe with it, sees the band above
the keys in the picture's colour, inserts a blank card with Tools > Insert
Blank Card and sees the card drawn there (a light card), clicks the card
and sees its text form (black), and closes the window with Alt+F4.

usage: card_face_window_test.py --program-dir DIR --work-dir DIR --wine-run SCRIPT
"""

import os
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menus_window_test import keys  # noqa: E402
from sample_window_test import (Program, fail, fresh_work, gui_test_arguments, near, screenshot,  # noqa: E402
                                wait_for, windows_path, windows_titled, work_and_close)

TITLE_TEXT = "Card Face Test 67"
TITLE = "%s - Vantrel+" % TITLE_TEXT
WIDTH, HEIGHT = 600, 400
FACE_RGB = (0x50, 0x70, 0x90)
KEY_RGB = (0x30, 0x30, 0x30)
KEYS = [(100 + 50 * k, 250, 36, 30) for k in range(5)]  # A to E, codes 11 to 15
CARD = (90, 190, 260, 46)  # above key A's top (250)
CARD_RGB = (0xFB, 0xFA, 0xF6)  # the light card of a blank card's label picture
# Tools of this machine, reached with Down from its first item: Program
# Debugger, Internal Debugger, Card Library, Program Library, Insert
# Card..., Insert Blank Card (the menu holds only the commands the
# calculator offers).
INSERT_BLANK_DOWNS = 5

DEFINITION = """<?xml version="1.0"?>
<calcdef version="1.0" arch="woodstock" platform="hawkeye" model="67">
  <chip type="woodstock_act" id="act">
    <inst_clock freq="200000"/>
    <memory addr_space="inst" banks="0" base_addr="0x0" size="0x1000">
      <loc addr="00000" data="00003"/>
    </memory>
    <memory addr_space="data" banks="0" base_addr="0x0" size="0x40"/>
  </chip>
  <chip type="woodstock_crc" id="crc">
  </chip>
  <chip type="woodstock_anode_driver" id="rom_0_anode_driver">
    <chargen type="segment" count="14"/>
  </chip>
</calcdef>
"""


def png(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def picture_pixel(x, y):
    for kx, ky, kw, kh in KEYS:
        if kx <= x < kx + kw and ky <= y < ky + kh:
            return KEY_RGB
    return FACE_RGB


def skin_text():
    lines = ['global', '  title "%s"' % TITLE_TEXT, '  model "67"', '  image "card67.png"', 'end',
             'display', '  offset 20 20', '  size 360 60', '  digits 15', '    offset 4 10', '    size 24 40', '  end',
             "  segment 'a' rect offset 5 2 size 13 3 end", "  segment 'g' rect offset 5 18 size 13 3 end", 'end']
    for k, (x, y, w, h) in enumerate(KEYS):
        lines += ["button %d" % (11 + k), "  offset %d %d" % (x, y), "  size %d %d" % (w, h),
                  "  keycode %d" % (11 + k), "end"]
    lines += ["card offset %d %d size %d %d end" % CARD]
    return "\n".join(lines) + "\n"


def write_machine(work):
    folder = os.path.join(work, "card67")
    os.makedirs(folder)
    with open(os.path.join(folder, "card67.png"), "wb") as f:
        f.write(png(WIDTH, HEIGHT, picture_pixel))
    with open(os.path.join(folder, "card67.vcd"), "w") as f:
        f.write(DEFINITION)
    kml = os.path.join(folder, "card67.kml")
    with open(kml, "w") as f:
        f.write(skin_text())
    return kml


class Picture:
    """Where the picture lies in the window: the box of its face colour."""

    def __init__(self, shot):
        width, height, rgb = shot
        xs, ys = [], []
        for y in range(0, height, 2):
            row = y * width * 3
            for x in range(0, width, 2):
                if near(rgb[row + 3 * x:row + 3 * x + 3], FACE_RGB, 4):
                    xs.append(x)
                    ys.append(y)
        if len(xs) < 1000:
            raise ValueError("no picture in the window")
        self.scale = (max(xs) - min(xs) + 2) / WIDTH
        self.left, self.top = min(xs), min(ys)

    def share(self, shot, rgb_wanted, tolerance):
        """The share of the card band's inner pixels near the colour."""
        width, _height, rgb = shot
        x0, y0, w, h = CARD
        hits = total = 0
        for y in range(y0 + 6, y0 + h - 6, 2):
            for x in range(x0 + 8, x0 + w - 8, 3):
                wx, wy = int(self.left + x * self.scale), int(self.top + y * self.scale)
                i = 3 * (wy * width + wx)
                hits += near(rgb[i:i + 3], rgb_wanted, tolerance)
                total += 1
        return hits / total


def band_share(window, picture, rgb, tolerance=12):
    shot = screenshot(window)
    return picture.share(shot, rgb, tolerance) if shot else 0


def work_the_card(window):
    def find():
        shot = screenshot(window)
        try:
            return Picture(shot) if shot else None
        except ValueError:
            return None

    picture = wait_for(find, 20)
    if not picture:
        fail("the test machine's picture did not show within 20 s")
    if band_share(window, picture, FACE_RGB, 4) < 0.95:
        fail("without a card the band above A to E is not the face's colour")
    keys(window, "alt+t", *(["Down"] * INSERT_BLANK_DOWNS), "Return")
    if not wait_for(lambda: band_share(window, picture, CARD_RGB) > 0.6, 15):
        fail("after Tools > Insert Blank Card the band does not show the card (share %.2f of its colour)" %
             band_share(window, picture, CARD_RGB))
    print("Insert Blank Card: the card is drawn in the face (%.0f%% of the band in the card's colour)" %
          (100 * band_share(window, picture, CARD_RGB)))
    x0, y0, w, h = CARD
    cx, cy = int(picture.left + (x0 + w / 2) * picture.scale), int(picture.top + (y0 + h / 2) * picture.scale)
    subprocess.run(["xdotool", "mousemove", "--window", window, str(cx), str(cy), "click", "1"], check=True,
                   capture_output=True)
    if not wait_for(lambda: band_share(window, picture, (0, 0, 0), 8) > 0.8, 15):
        fail("a click on the card did not show its text form (share %.2f black)" %
             band_share(window, picture, (0, 0, 0), 8))
    print("a click on the card at (%d, %d) shows its text form" % (cx, cy))


def main():
    args = gui_test_arguments()
    work, appdata, local, log = fresh_work(args)
    kml = write_machine(work)
    old_windows = windows_titled(TITLE)
    program = Program(args.wine_run, os.path.join(args.program_dir, "vantrel.exe"), [windows_path(kml)],
                      {"APPDATA": windows_path(appdata), "LOCALAPPDATA": windows_path(local)}, log)
    work_and_close(program, TITLE, old_windows, work_the_card)
    print("PASS")


if __name__ == "__main__":
    main()
