"""GUI test of the Card Library window under Wine: copies the program folder
and puts a card collection of one HP-67/97 card into its cards folder, opens
the HP-67-like test machine of card_face_window_test, chooses Tools > Card
Library, sees the selected card previewed in the window (its text form: a
black card), clicks Show card and sees the card appear in the band above the
keys A to E of the calculator face, and closes both windows.

usage: card_library_window_test.py --program-dir DIR --work-dir DIR --wine-run SCRIPT
"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from card_face_window_test import FACE_RGB, TITLE, Picture, band_share, write_machine  # noqa: E402
from menus_window_test import keys  # noqa: E402
from sample_window_test import (Program, fail, find_window, fresh_work, gui_test_arguments, screenshot,  # noqa: E402
                                wait_for, windows_path, windows_titled, work_and_close)

LIBRARY_TITLE = "Card Library"
# Tools of the machine, from its first item: Program Debugger, Internal
# Debugger, Card Library.
CARD_LIBRARY_DOWNS = 2
BLACK_ROW = 300  # black pixels in a row of the previewed card

MANIFEST = """<?xml version="1.0"?>
<library version="1">
  <pac id="test-pac" name="HP-67/97 Test Pac"/>
  <source>written by the GUI test</source>
  <card kind="hp67-xml">
    <pac>test-pac</pac><id>TP-1</id><name>TP-1</name><title>Card library test</title><file>TP-1.xml</file>
    <provenance>A card the GUI test wrote.</provenance>
    <label key="A">ONE</label><label key="B">TWO</label>
  </card>
</library>
"""


def write_collection(program_dir):
    folder = os.path.join(program_dir, "cards", "gui-test")
    os.makedirs(folder)
    with open(os.path.join(folder, "manifest.xml"), "w") as f:
        f.write(MANIFEST)
    words = ["%07x" % (0x3000000 if i == 0 else 0) for i in range(34)]  # a program track, side 1
    with open(os.path.join(folder, "TP-1.xml"), "w") as f:
        f.write('<?xml version="1.0"?>\n<magcard version="1.0" word-size="28" word-count="34" write-protect="1">\n')
        f.write("".join("  <word>%s</word>\n" % w for w in words))
        f.write("</magcard>\n")


def black_card(shot):
    """The previewed card's box (left, top, right, bottom): the rows mostly black."""
    width, height, rgb = shot
    rows, left, right = [], width, 0
    for y in range(height):
        row = rgb[3 * width * y:3 * width * (y + 1)]
        xs = [x for x in range(0, width) if max(row[3 * x:3 * x + 3]) < 24]
        if len(xs) >= BLACK_ROW:
            rows.append(y)
            left, right = min(left, xs[0]), max(right, xs[-1])
    return (left, rows[0], right, rows[-1]) if rows else None


def click(window, x, y):
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"], check=True,
                   capture_output=True)


def work_the_library(window):
    def face():
        shot = screenshot(window)
        try:
            return Picture(shot) if shot else None
        except ValueError:
            return None

    picture = wait_for(face, 20)
    if not picture:
        fail("the test machine's picture did not show within 20 s")
    if band_share(window, picture, FACE_RGB, 4) < 0.95:
        fail("before Show card the band above A to E is not the face's colour")
    old = windows_titled(LIBRARY_TITLE)
    keys(window, "alt+t", *(["Down"] * CARD_LIBRARY_DOWNS), "Return")
    library = find_window(LIBRARY_TITLE, 20, old)
    if not library:
        fail("Tools > Card Library opened no window titled %r" % LIBRARY_TITLE)
    box = wait_for(lambda: black_card(screenshot(library) or (0, 0, b"")), 15)
    if not box:
        fail("the Card Library shows no preview of the selected card")
    left, top, right, bottom = box
    print("the Card Library previews the selected card at (%d, %d)-(%d, %d)" % box)
    # The buttons lie below the preview: Show card 220 pixels left of its right
    # edge, 35 below its bottom (the window's layout).
    click(library, right - 220, bottom + 35)
    if not wait_for(lambda: band_share(window, picture, FACE_RGB, 4) < 0.5, 15):
        fail("after Show card the band above A to E still shows the face (share %.2f of its colour)" %
             band_share(window, picture, FACE_RGB, 4))
    print("Show card: the card is drawn above A to E (%.0f%% of the band no longer the face's colour)" %
          (100 * (1 - band_share(window, picture, FACE_RGB, 4))))
    keys(library, "alt+F4")
    if not wait_for(lambda: library not in windows_titled(LIBRARY_TITLE) or not visible(library), 10):
        fail("Alt+F4 did not hide the Card Library")


def visible(window):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % LIBRARY_TITLE], capture_output=True,
                       text=True)
    return window in r.stdout.split()


def main():
    args = gui_test_arguments()
    work, appdata, local, log = fresh_work(args)
    program_dir = os.path.join(work, "program")
    shutil.copytree(args.program_dir, program_dir)
    write_collection(program_dir)
    kml = write_machine(work)
    old_windows = windows_titled(TITLE)
    program = Program(args.wine_run, os.path.join(program_dir, "vantrel.exe"), [windows_path(kml)],
                      {"APPDATA": windows_path(appdata), "LOCALAPPDATA": windows_path(local)}, log)
    work_and_close(program, TITLE, old_windows, work_the_library)
    print("PASS")


if __name__ == "__main__":
    main()
