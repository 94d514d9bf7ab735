"""GUI test of the Select skin and Variant menus under Wine: starts
vantrel.exe with the sample calculator's bitmap skin at View > Zoom > 1x,
chooses its face skin with View > Variant and sees the window drawn from
the face (no marker of the bitmap) with the running calculator still
working its keys, then chooses File > Select skin > Default and sees the
bitmap skin again.

usage: select_skin_test.py --program-dir DIR --work-dir DIR --wine-run SCRIPT
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menus_window_test import keys, zoom_step  # noqa: E402
from sample_face_window_test import click_key, digits_shown  # noqa: E402
from sample_window_test import (L, Program, TITLE, fail, find_face, fresh_work, gui_test_arguments,  # noqa: E402
                                near, screenshot, wait_for, windows_path, windows_titled, work_and_close)


def shows_marker(window):
    """The bitmap skin's marker colour is somewhere in the window."""
    shot = screenshot(window)
    if not shot:
        return False
    width, height, rgb = shot
    for i in range(0, width * height * 3, 3):
        if near(rgb[i:i + 3], L.MARKER_RGB, 2):
            return True
    return False


def choose_skins(window):
    zoom_step(window, 5)  # 1x, where the marker keeps its colour
    if not wait_for(lambda: shows_marker(window), 15):
        fail("the window does not show the sample's bitmap skin")
    print("opened with the bitmap skin")

    # View > Variant: the default (the bitmap skin), then the face skin.
    keys(window, "alt+v", "n", "Down", "Return")
    if not wait_for(lambda: not shows_marker(window), 15):
        fail("View > Variant > Face left the bitmap skin in the window")
    face = wait_for(lambda: find_face(window), 15)
    if not face:
        fail("no calculator display in the window after choosing the face skin")
    click_key(window, face, "7")
    if not wait_for(lambda: digits_shown(face, window)[1:2] == ["abc"], 10):
        fail("clicking 7 on the chosen face did not show 7. (digits: %r)" % digits_shown(face, window))
    print("View > Variant > Face: the window shows the face, and key 7 shows 7.")

    # File > Select skin > Default: the bitmap skin again.
    keys(window, "alt+f", "s", "Return")
    if not wait_for(lambda: shows_marker(window), 15):
        fail("File > Select skin > Default did not bring the bitmap skin back")
    print("File > Select skin > Default: the bitmap skin is back.")


def main():
    args = gui_test_arguments()
    _work, appdata, local, log = fresh_work(args)
    old_windows = windows_titled(TITLE)
    program = Program(args.wine_run, os.path.join(args.program_dir, "vantrel.exe"), ["sample"],
                      {"APPDATA": windows_path(appdata), "LOCALAPPDATA": windows_path(local)}, log)
    work_and_close(program, TITLE, old_windows, choose_skins)
    print("PASS")


if __name__ == "__main__":
    main()
