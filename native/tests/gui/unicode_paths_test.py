"""GUI test of paths with letters outside ASCII under Wine: copies the
program folder to a folder under "Jürgen" and the sample's face skin to a
skin folder named "Größe" in it, then starts vantrel.exe from there twice:
with the sample by name (its bitmap skin and its definition are read from
the "Jürgen" folder) and with the face skin's path in "Größe". Each time the
window must show the calculator, and a clicked key must show on its display.
Both letters are in the Western code page, so the command line stays
usable.

usage: unicode_paths_test.py --program-dir DIR --work-dir DIR --wine-run SCRIPT
"""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sample_face_window_test import digits_shown  # noqa: E402
from sample_window_test import (Program, TITLE, click_key, digit_segments, fail, find_face,  # noqa: E402
                                fresh_work, gui_test_arguments, screenshot, wait_for, windows_path,
                                windows_titled, work_and_close)


def key_seven_shows(window, face_skin):
    face = wait_for(lambda: find_face(window), 15)
    if not face:
        fail("no calculator display in the window within 15 s")
    click_key(window, face, "7")
    if face_skin:
        shown = wait_for(lambda: digits_shown(face, window)[1:2] == ["abc"], 10)
    else:
        shown = wait_for(lambda: digit_segments(face, screenshot(window), 1) == "abc", 10)
    if not shown:
        fail("clicking 7 did not show 7. (digits: %r)" % digits_shown(face, window))


def main():
    # The test's own non-ASCII arguments reach Wine as UTF-8.
    os.environ["LANG"] = "C.UTF-8"
    args = gui_test_arguments()
    work, appdata, local, log = fresh_work(args)
    program_dir = os.path.join(work, "Jürgen", "Vantrel")
    shutil.copytree(args.program_dir, program_dir)
    skin_dir = os.path.join(program_dir, "faceplates", "Größe")
    shutil.copytree(os.path.join(program_dir, "faceplates", "sample-face"), skin_dir)
    env = {"APPDATA": windows_path(appdata), "LOCALAPPDATA": windows_path(local)}
    exe = os.path.join(program_dir, "vantrel.exe")

    old_windows = windows_titled(TITLE)
    program = Program(args.wine_run, exe, ["sample"], env, log)
    work_and_close(program, TITLE, old_windows, lambda window: key_seven_shows(window, False))
    print("the sample opened from %s, and key 7 shows 7." % program_dir)

    old_windows = windows_titled(TITLE)
    kml = os.path.join(skin_dir, "sample.kml")
    program = Program(args.wine_run, exe, [windows_path(kml)], env, log)
    work_and_close(program, TITLE, old_windows, lambda window: key_seven_shows(window, True))
    print("the face skin opened from %s, and key 7 shows 7." % skin_dir)
    print("PASS")


if __name__ == "__main__":
    main()
