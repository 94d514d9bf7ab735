"""GUI test of the state file commands under Wine: starts vantrel.exe with
the sample, keys in 7, saves the state through File > Save State As... under
a bare name (the dialog appends .vst), keys in 8, then opens the saved file
through File > Open State... and sees 7 on the display again. Then it
chooses View > Emulation speed > 4x and, after the program ended, finds 4
stored as the model's speed in the registry.

usage: state_file_test.py --program-dir DIR --work-dir DIR --wine-run SCRIPT
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sample_window_test import (L, Program, TITLE, click_key, digit_segments, fail, find_face,  # noqa: E402
                                fresh_work, gui_test_arguments, screenshot, wait_for, windows_path,
                                work_and_close)
from menus_window_test import keys, open_and_dismiss  # noqa: E402

# Positions in File of the sample's menu (New Window, Choose Calculator,
# Open Calculator..., Select skin, Firmware, Recent Calculators, Open
# State..., Save State As...), reached with Down from the first item.
OPEN_STATE_DOWNS = 6
SAVE_STATE_DOWNS = 7


def display(window, face):
    shot = screenshot(window)
    return [digit_segments(face, shot, d) for d in range(L.DIGITS)]


def file_dialog(window, downs, title, path):
    """File, `downs` times Down, Enter; types the path into the dialog."""
    what = "File > " + ("Save State As..." if downs == SAVE_STATE_DOWNS else "Open State...")
    open_and_dismiss(window, ["alt+f"] + ["Down"] * downs + ["Return"], title, "Return", what, path)


def main():
    args = gui_test_arguments()
    work, appdata, local, log = fresh_work(args)
    speed_key = r"HKCU\Software\VantrelPlus\ModelSpeed"
    env = {"APPDATA": windows_path(appdata), "LOCALAPPDATA": windows_path(local)}
    program = Program(args.wine_run, os.path.join(args.program_dir, "vantrel.exe"), ["sample"], env, log)
    saved = os.path.join(work, "seven.vst")

    def steps(window):
        face = wait_for(lambda: find_face(window), 15)
        if not face:
            fail("no calculator display in the window within 15 s")
        click_key(window, face, "7")
        if not wait_for(lambda: display(window, face)[1] == "abc", 10):
            fail("clicking 7 did not show 7. (%r)" % display(window, face))
        seven = display(window, face)

        file_dialog(window, SAVE_STATE_DOWNS, "Save As", windows_path(os.path.join(work, "seven")))
        if not wait_for(lambda: os.path.exists(saved) and os.path.getsize(saved) > 0, 15):
            fail("File > Save State As... wrote no %s" % saved)
        with open(saved, "rb") as f:
            head = f.read(64)
        if b"<?xml" not in head:
            fail("the saved state does not start as XML: %r" % head)
        print("File > Save State As... under a bare name wrote %s (%d bytes)" % (saved, os.path.getsize(saved)))

        click_key(window, face, "8")
        if not wait_for(lambda: display(window, face) != seven, 10):
            fail("clicking 8 did not change the display (%r)" % display(window, face))

        file_dialog(window, OPEN_STATE_DOWNS, "Open", windows_path(saved))
        if not wait_for(lambda: display(window, face) == seven, 15):
            fail("File > Open State... did not bring back 7. (%r, wanted %r)" % (display(window, face), seven))
        if program.process.poll() is not None:
            fail("the program ended")
        print("File > Open State... restored the saved display")

        # View's first item opens the speed submenu at 0.25x; 4x is the fifth.
        keys(window, "alt+v", "Right", "Down", "Down", "Down", "Down", "Return")
        time.sleep(0.5)

    work_and_close(program, TITLE, set(), steps)
    query = subprocess.run([args.wine_run, "reg", "query", speed_key, "/v", "sample"], capture_output=True, text=True)
    if not re.search(r"sample\s+REG_SZ\s+4\s*$", query.stdout, re.M):
        fail("View > Emulation speed > 4x stored no speed 4 for the model: %r" % query.stdout)
    print("View > Emulation speed > 4x: stored ModelSpeed sample = 4")
    subprocess.run([args.wine_run, "reg", "delete", speed_key, "/v", "sample", "/f"], capture_output=True)
    print("PASS")


if __name__ == "__main__":
    main()
