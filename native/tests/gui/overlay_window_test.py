"""GUI test of keyboard overlays under Wine: copies the program folder and
puts an overlay index with one overlay beside the copy, writes a small
HP-41 test machine (a definition of NOPs and a face with a frame, a panel
and keys 11 to 13), starts the copy with the face skin, sees no magenta in
the window, chooses View > Overlay > "Test Keys" and sees the overlay's
magenta legend drawn above key 11 and its magenta bar on the key, chooses View > Overlay > Default and sees
it gone, switches View > Compact Mode on and off (the window shrinks to
the face's compact rectangle and grows back), and closes the window with
Alt+F4.

usage: overlay_window_test.py --program-dir DIR --work-dir DIR --wine-run SCRIPT
"""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menus_window_test import geometry, keys  # noqa: E402
from sample_window_test import (Program, fail, fresh_work, gui_test_arguments, near, screenshot,  # noqa: E402
                                wait_for, windows_path, windows_titled, work_and_close)

TITLE_TEXT = "Overlay Test 41"
TITLE = "%s - Vantrel+" % TITLE_TEXT
MAGENTA = (0xFF, 0x00, 0xFF)

DEFINITION = """<?xml version="1.0"?>
<calcdef version="1.0" arch="nut" platform="coconut" model="41c">
  <chip type="nut_cpu" id="cpu">
    <inst_clock freq="6300"/>
    <memory addr_space="inst" banks="0" base_addr="0x0" size="0x1000">
      <loc addr="0x0" data="0x0"/>
    </memory>
    <memory addr_space="data" banks="0" base_addr="0x0" size="0x40"/>
  </chip>
  <chip type="coconut_lcd" id="coconut_lcd_0">
  </chip>
  <chip type="nut_rom" id="coconut_lcd_0">
    <chargen type="segment" count="14"/>
  </chip>
</calcdef>
"""

FACE = """face 1
size 300 240
font regular "f.ttf"
background #202020
compact 0 0 300 160
tag frame
rect 0 0 300 240 fill #303030
tag panel
rect 6 20 288 214 fill #101010
tag none
display 20 26 260 40 #304030 #101810
digits 4 30 30 30 32
segment a 4 2 26 2 26 6 4 6
key 11 20 100 70 50
rect 20 100 70 50 fill #606060
tag key-legend
text 55 125 14 #ffffff center "A"
tag none
key 12 115 100 70 50
rect 115 100 70 50 fill #606060
key 13 210 100 70 50
rect 210 100 70 50 fill #606060
"""

OVERLAY = """overlay 1
name "Test Keys"
family 41
relabel 11
layer replaced
text 11 0.5 -0.3 18 #FF00FF center bold "SIN"
layer keys
rect 11 0.1 0.6 0.8 0.3 fill #FF00FF
"""

INDEX = """<?xml version="1.0"?>
<overlays version="2">
  <family name="41">
    <overlay file="41\\test-keys.vov"/>
  </family>
</overlays>
"""


def write(path, text, mode="w"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, mode) as f:
        f.write(text)


def write_machine(work, program_dir):
    folder = os.path.join(work, "ovl41")
    write(os.path.join(folder, "ovl41.vcd"), DEFINITION)
    write(os.path.join(folder, "t.face"), FACE)
    shutil.copyfile(os.path.join(program_dir, "faceplates", "sample", "vantrel_heros_regular.ttf"),
                    os.path.join(folder, "f.ttf"))
    kml = os.path.join(folder, "ovl41.kml")
    write(kml, 'global title "%s" model "41c" face "t.face" end\n' % TITLE_TEXT)
    write(os.path.join(program_dir, "overlays", "overlays.xml"), INDEX)
    write(os.path.join(program_dir, "overlays", "41", "test-keys.vov"), OVERLAY)
    return kml


def magenta_pixels(window):
    shot = screenshot(window)
    if not shot:
        return 0
    width, height, rgb = shot
    n = 0
    for i in range(0, width * height * 3, 6):
        n += near(rgb[i:i + 3], MAGENTA, 40)
    return n


def choose_overlays(window):
    if not wait_for(lambda: screenshot(window), 20):
        fail("the test machine's window shows nothing within 20 s")
    if magenta_pixels(window) > 0:
        fail("the face shows magenta before any overlay is chosen")
    # View > Overlay opens at Default; the overlay is the item below it.
    keys(window, "alt+v", "o", "Down", "Return")
    if not wait_for(lambda: magenta_pixels(window) > 200, 15):
        fail("after View > Overlay > Test Keys no overlay legend is drawn (%d magenta pixels)" %
             magenta_pixels(window))
    print("View > Overlay > Test Keys: the overlay's legend is drawn (%d magenta pixels)" % magenta_pixels(window))
    keys(window, "alt+v", "o", "Return")
    if not wait_for(lambda: magenta_pixels(window) == 0, 15):
        fail("after View > Overlay > Default the overlay is still drawn")
    print("View > Overlay > Default: the overlay is gone")
    # View > Compact Mode crops the face to its compact rectangle and back.
    full = geometry(window)
    keys(window, "alt+v", "c")
    if not wait_for(lambda: geometry(window) and geometry(window)[1] < full[1] - 40, 15):
        fail("View > Compact Mode did not shrink the window (%r, then %r)" % (full, geometry(window)))
    print("View > Compact Mode: the window shrinks from %r to %r" % (full, geometry(window)))
    keys(window, "alt+v", "c")
    if not wait_for(lambda: geometry(window) and abs(geometry(window)[1] - full[1]) <= 2, 15):
        fail("View > Compact Mode again did not restore the window (%r, then %r)" % (full, geometry(window)))


def main():
    args = gui_test_arguments()
    work, appdata, local, log = fresh_work(args)
    program_dir = os.path.join(work, "program")
    shutil.copytree(args.program_dir, program_dir)
    kml = write_machine(work, program_dir)
    old_windows = windows_titled(TITLE)
    program = Program(args.wine_run, os.path.join(program_dir, "vantrel.exe"), [windows_path(kml)],
                      {"APPDATA": windows_path(appdata), "LOCALAPPDATA": windows_path(local)}, log)
    work_and_close(program, TITLE, old_windows, choose_overlays)
    print("PASS")


if __name__ == "__main__":
    main()
