"""GUI test of Edit > Paste under Wine: starts vantrel.exe with the sample,
puts "12" on the clipboard (vl_clipboard_set.exe), presses Ctrl+V in the
calculator's window and sees 12 on the display; then closes the window with
Alt+F4 and expects exit code 0.

usage: paste_window_test.py --program-dir DIR --tools-dir DIR --work-dir DIR --wine-run SCRIPT
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sample_window_test import (L, Program, TITLE, digit_segments, fail, find_face, fresh_work,  # noqa: E402
                                gui_test_arguments, screenshot, start_session, wait_for, windows_path,
                                windows_titled, work_and_close)

ONE, TWO, ZERO = "bc", "abdeg", "abcdef"


def display(window, face):
    shot = screenshot(window)
    return [digit_segments(face, shot, d) for d in range(L.DIGITS)]


def main():
    args = gui_test_arguments("--tools-dir")
    work, appdata, local, log = fresh_work(args)
    start_session(args, work, log)

    old_windows = windows_titled(TITLE)
    program = Program(args.wine_run, os.path.join(args.program_dir, "vantrel.exe"), ["sample"],
                      {"APPDATA": windows_path(appdata), "LOCALAPPDATA": windows_path(local)}, log)
    clipboard = None

    def work_the_window(window):
        nonlocal clipboard
        face = wait_for(lambda: find_face(window), 15)
        if not face:
            fail("no calculator display in the window within 15 s")
        if not wait_for(lambda: display(window, face)[1] == ZERO, 10):
            fail("the display does not show 0. (digits: %r)" % display(window, face))
        marker = os.path.join(work, "clipboard-placed")
        clipboard = Program(args.wine_run, os.path.join(args.tools_dir, "vl_clipboard_set.exe"),
                            ["12", "60", windows_path(marker)], {}, log)
        if not wait_for(lambda: os.path.exists(marker), 30):
            fail("vl_clipboard_set.exe did not place the text on the clipboard")
        subprocess.run(["xdotool", "windowfocus", window], capture_output=True)
        subprocess.run(["xdotool", "key", "--delay", "120", "ctrl+v"], check=True, capture_output=True)
        if not wait_for(lambda: display(window, face)[1:3] == [ONE, TWO], 10):
            fail("Ctrl+V did not show 12 (digits: %r)" % display(window, face))
        print("pasted 12 with Ctrl+V: the display shows 12.")

    try:
        work_and_close(program, TITLE, old_windows, work_the_window)
    finally:
        if clipboard and clipboard.process.poll() is None:
            clipboard.process.kill()
    print("PASS")


if __name__ == "__main__":
    main()
