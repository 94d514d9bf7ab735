"""GUI test of the HP-75 Large Screen under Wine: opens an HP-75 test
machine whose skin declares an 80 x 24 terminal, chooses 80 x 25 from
View > HP-75 Large Screen with real key presses, and sees the bytes that
the machine's firmware sends to the video interface in the display area.

The firmware (assembled below into a system ROM) addresses the video
interface over the HP-IL chip and sends, over and over, ESC H "HELLO" and
then ESC % 0 23 "X": the X lands in row 23 only once the terminal has 24
rows, which it has after the choice of 80 x 25 (25 rows less the status
line).

usage: large_screen_test.py --program-dir DIR --work-dir DIR --wine-run SCRIPT
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "sample"))
import make_skin  # noqa: E402
from sample_window_test import (Program, fail, fresh_work, gui_test_arguments, screenshot,  # noqa: E402
                                wait_for, windows_path, windows_titled, work_and_close)

SKIN_TITLE = "HP-75 Large Screen test"
TITLE = "%s - Vantrel+" % SKIN_TITLE
FACE = (560, 380)
DISPLAY = (40, 40, 480, 300)
DISPLAY_BG = (40, 60, 40)
TERMINAL_BG = (0x19, 0x1A, 0x1E)

ESC = 0x1B
TEXT = [ESC, ord("H")] + [ord(c) for c in "HELLO"] + [ESC, ord("%"), 0, 23, ord("X")]


def ldb(value):  # LDB R22,=value (registers in octal)
    return [0x52, 0xA8, value]


def stbd(address):  # STBD R22,=address
    return [0x52, 0xB2, address & 0xFF, address >> 8]


def put(value, register):
    return ldb(value) + stbd(0xFF10 + register)


def firmware():
    """A 32 KB system ROM: reset vector 0100, then the program."""
    start = 0x100
    code = [0x46, 0xA9, 0x00, 0x90]        # LDM R6,=9000H
    code += put(0x20, 0)                   # R0: data frames come back compared
    code += put(0xA0, 1) + put(0x81, 2)    # AAD 1: the video interface takes address 1
    code += put(0x80, 1) + put(0x21, 2)    # LAD 1: it listens
    code += put(0x00, 1)                   # data frames from here on
    loop = start + len(code)
    for b in TEXT:
        code += put(b, 2)
    offset = loop - (start + len(code) + 2)
    code += [0xF0, offset & 0xFF]          # JMP loop
    rom = bytearray(0x8000)
    rom[0:2] = bytes([start & 0xFF, start >> 8])
    rom[start:start + len(code)] = bytes(code)
    return bytes(rom)


def definition():
    return ('<?xml version="1.0"?>\n'
            '<calcdef version="1.0" arch="capricorn" platform="kangaroo" model="75c">\n'
            '  <chip type="capricorn_cpu" id="cpu">\n'
            '    <inst_clock freq="614400"/>\n'
            '  </chip>\n'
            '</calcdef>\n')


def kml():
    x, y, w, h = DISPLAY
    return "\n".join([
        "global",
        '  title "%s"' % SKIN_TITLE,
        '  model "75c"',
        '  image "video75.png"',
        "  terminal 80 24",
        "end",
        "display",
        "  offset %d %d" % (x, y),
        "  size %d %d" % (w, h),
        "  color 0 %d %d %d" % DISPLAY_BG,
        "  matrix 192 9 size %d %d" % (w, h),  # the HP-75's LCD dots, drawn where no terminal is declared
        "end", ""])


def write_machine(folder):
    os.makedirs(folder, exist_ok=True)
    face = make_skin.Canvas(FACE[0], FACE[1], (60, 60, 66))
    face.fill(*DISPLAY, DISPLAY_BG)
    with open(os.path.join(folder, "video75.png"), "wb") as f:
        f.write(face.png())
    with open(os.path.join(folder, "video75.kml"), "w", newline="\n") as f:
        f.write(kml())
    with open(os.path.join(folder, "video75.vcd"), "w", newline="\n") as f:
        f.write(definition())
    with open(os.path.join(folder, "SYSROM_D.BIN"), "wb") as f:
        f.write(firmware())
    return os.path.join(folder, "video75.kml")


def near(rgb, want, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, want))


class Screen:
    """The display rectangle in the window: found from the terminal's
    background, which fills its width from its top."""

    def __init__(self, shot):
        width, height, rgb = shot
        xs, ys = [], []
        for yy in range(0, height, 2):
            for xx in range(0, width, 2):
                i = 3 * (yy * width + xx)
                if near(rgb[i:i + 3], TERMINAL_BG, 4):
                    xs.append(xx)
                    ys.append(yy)
        if len(xs) < 1000:
            raise ValueError("no terminal in the window")
        self.shot = shot
        self.left, self.top = min(xs), min(ys)
        self.width = max(xs) - self.left + 2
        self.height = self.width * DISPLAY[3] / DISPLAY[2]

    def lit(self, shot, column, row, rows):
        """Pixels of the terminal's foreground in cell (column, row) of a grid of 80 x rows."""
        width, _height, rgb = shot
        x0 = int(self.left + column * self.width / 80)
        x1 = int(self.left + (column + 1) * self.width / 80)
        y0 = int(self.top + row * self.height / rows)
        y1 = int(self.top + (row + 1) * self.height / rows)
        count = 0
        for yy in range(y0 + 1, y1 - 1):
            for xx in range(x0, x1):
                i = 3 * (yy * width + xx)
                if rgb[i] > 90 and rgb[i + 1] > 85:
                    count += 1
        return count


def keys(window, *names):
    subprocess.run(["xdotool", "windowfocus", window], capture_output=True)
    for name in names:
        subprocess.run(["xdotool", "key", "--delay", "150", name], check=True, capture_output=True)


def main():
    args = gui_test_arguments()
    work, appdata, local, log = fresh_work(args)
    skin = write_machine(os.path.join(work, "video75"))

    old_windows = windows_titled(TITLE)
    program = Program(args.wine_run, os.path.join(args.program_dir, "vantrel.exe"), [windows_path(skin)],
                      {"APPDATA": windows_path(appdata), "LOCALAPPDATA": windows_path(local)}, log)

    def find_screen(window):
        shot = screenshot(window)
        try:
            return Screen(shot) if shot else None
        except ValueError:
            return None

    def work_the_window(window):
        screen = wait_for(lambda: find_screen(window), 20)
        if not screen:
            fail("no Large Screen terminal in the window within 20 s")

        def hello_shown(rows):
            shot = screenshot(window)
            return all(screen.lit(shot, c, 0, rows) > 3 for c in range(5)) and screen.lit(shot, 12, 0, rows) == 0
        if not wait_for(lambda: hello_shown(24), 15):
            fail("the bytes sent to the video interface do not show HELLO in the first row")
        if screen.lit(screenshot(window), 0, 23, 25) > 0:
            fail("row 23 is lit before the terminal has 24 rows")
        print("80 x 24 (the face's size): HELLO in the first row, nothing in row 23")

        keys(window, "alt+v", "Up", "Right", "Down", "Return")
        if not wait_for(lambda: screen.lit(screenshot(window), 0, 23, 25) > 3, 15):
            fail("after View > HP-75 Large Screen > 80 x 25 the X does not show in row 23")
        if not hello_shown(25):
            fail("after the change to 80 x 25 HELLO is gone from the first row")
        print("chose 80 x 25: the terminal has 24 rows and shows the X the firmware puts in row 23")

    work_and_close(program, TITLE, old_windows, work_the_window)
    print("large screen test passed")


if __name__ == "__main__":
    main()
