"""GUI test of the recovery autosave under Wine: starts vantrel.exe with the
sample and Auto Save Files on, enters 78 on the calculator, waits for the
periodic autosave to appear in the test's own local data folder, kills the
program as a crash would, starts it again and expects the resume offer
(found by its title "Choose Calculator", its text read from Wine's window
debug channel). Return answers Yes, and the resumed calculator shows 78.
Last, Help > Keyboard chosen with keys shows the sample's Keyboard message.

Needs DISPLAY (scripts/gui-tests.sh runs it under Xvfb), xdotool and
ImageMagick's import.

usage: recovery_window_test.py --program-dir DIR --work-dir DIR --wine-run SCRIPT
"""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sample_window_test import (L, TITLE, Program, close_and_wait, digit_segments, fail, find_face, find_window,  # noqa: E402
                                gui_test_arguments, screenshot, wait_for, windows_path, windows_titled)
from message_box_test import end_session, window_texts  # noqa: E402
from menus_window_test import SHOW_TITLE_AND_MENU, settings_record  # noqa: E402

AUTO_SAVE_FILES = 0x8
SHOWN = {"7": "abc", "8": "abcdefg"}


def shown_number(face, window):
    shot = screenshot(window)
    return [digit_segments(face, shot, d) for d in range(L.DIGITS)]


def shows(face, window, digits):
    segments = shown_number(face, window)
    want = [SHOWN[d] for d in digits]
    return any(segments[i:i + len(want)] == want for i in range(len(segments)))


def autosaves(local):
    folder = os.path.join(local, "VantrelPlus", "Autosave")
    return sorted(n for n in os.listdir(folder) if n.endswith("-sample.vst")) if os.path.isdir(folder) else []


def folders_with_settings(work, flags):
    """Fresh application data folders below work, the settings file holding
    the flags; the local data folder and the program's environment."""
    shutil.rmtree(work, ignore_errors=True)
    appdata, local = os.path.join(work, "appdata"), os.path.join(work, "localappdata")
    os.makedirs(os.path.join(appdata, "VantrelPlus"))
    os.makedirs(local)
    with open(os.path.join(appdata, "VantrelPlus", "settings-v1.bin"), "wb") as f:
        f.write(settings_record(flags))
    return local, {"APPDATA": windows_path(appdata), "LOCALAPPDATA": windows_path(local)}


def main():
    args = gui_test_arguments()
    work = os.path.abspath(args.work_dir)
    local, env_vars = folders_with_settings(work, SHOW_TITLE_AND_MENU | AUTO_SAVE_FILES)
    exe = os.path.join(args.program_dir, "vantrel.exe")
    os.environ["WINEDEBUG"] = "-all,+win"

    # The first run: 78 on the display, then the periodic autosave.
    first_log = os.path.join(work, "first.log")
    with open(first_log, "w") as log:
        old = windows_titled(TITLE)
        program = Program(args.wine_run, exe, ["sample"], env_vars, log)
        try:
            window = find_window(TITLE, 60, old)
            if not window:
                fail("no window titled %r within 60 s" % TITLE)
            face = wait_for(lambda: find_face(window), 15)
            if not face:
                fail("no calculator display in the window within 15 s")
            subprocess.run(["xdotool", "windowfocus", window], capture_output=True)
            subprocess.run(["xdotool", "key", "--delay", "150", "7", "8"], check=True, capture_output=True)
            if not wait_for(lambda: shows(face, window, "78"), 10):
                fail("typing 78 did not show 78 (digits: %r)" % shown_number(face, window))
            typed_at = time.time()
            saved = wait_for(lambda: autosaves(local), 90, 0.5)
            if not saved:
                fail("no autosave within 90 s of typing (folder: %r)" % autosaves(local))
            print("autosave %s written %.1f s after typing" % (saved[0], time.time() - typed_at))
            time.sleep(1)
        except BaseException:
            program.process.kill()
            raise
        # A crash: the program ends without closing its window.
        subprocess.run(["bash", args.wine_run, "taskkill", "/f", "/im", "vantrel.exe"], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if program.wait(30) is None:
            end_session()

    # The second run: the offer, answered Yes with the keyboard.
    second_log = os.path.join(work, "second.log")
    with open(second_log, "w") as log:
        old_boxes = windows_titled("Choose Calculator")
        old = windows_titled(TITLE)
        program = Program(args.wine_run, exe, ["sample"], env_vars, log)
        try:
            box = find_window("Choose Calculator", 60, old_boxes)
            if not box:
                fail("no resume offer titled 'Choose Calculator' within 60 s")
            question = "Resume %s from its latest saved state?\n\n%s\nRecovery autosave, saved " % (L.TITLE, saved[0])
            texts = wait_for(lambda: [t for t in window_texts(second_log) if t.startswith(question)], 10)
            if not texts:
                fail("the offer does not say %r; texts seen: %r" %
                     (question, [t for t in window_texts(second_log) if len(t) > 30]))
            print("the offer: %r" % texts[0])
            subprocess.run(["xdotool", "windowfocus", "--sync", box], capture_output=True)
            subprocess.run(["xdotool", "key", "Return"], check=True, capture_output=True)
            window = find_window(TITLE, 30, old)
            if not window:
                fail("no calculator window after answering Yes")
            face = wait_for(lambda: find_face(window), 15)
            if not face or not wait_for(lambda: shows(face, window, "78"), 10):
                fail("the resumed calculator does not show 78 (digits: %r)" %
                     (shown_number(face, window) if face else None))
            print("resumed: the display shows 78 again")

            keyboard = ("This skin uses the keyboard bindings in its own KML file.\n\nHold Ctrl+Tab for 16x "
                        "emulation speed. F12 also works.\n\n")
            old_boxes = windows_titled("Keyboard")
            subprocess.run(["xdotool", "windowfocus", "--sync", window], capture_output=True)
            for key in ("alt+h", "k"):
                subprocess.run(["xdotool", "key", key], check=True, capture_output=True)
                time.sleep(0.3)
            box = find_window("Keyboard", 20, old_boxes)
            if not box:
                fail("Help > Keyboard showed no box titled 'Keyboard'")
            if not wait_for(lambda: keyboard in window_texts(second_log), 10):
                fail("the Keyboard box does not say %r; texts seen: %r" %
                     (keyboard, [t for t in window_texts(second_log) if "Ctrl+Tab" in t]))
            print("Help > Keyboard: %r" % keyboard)
            subprocess.run(["xdotool", "windowfocus", "--sync", box], capture_output=True)
            subprocess.run(["xdotool", "key", "Return"], check=True, capture_output=True)
            if not wait_for(lambda: not (windows_titled("Keyboard") - old_boxes), 10):
                fail("the Keyboard box did not close on Return")
            code = close_and_wait(window, program)
        finally:
            if program.process.poll() is None:
                program.process.kill()
    if code != 0:
        fail("vantrel.exe ended with exit code %s" % code)
    end_session()
    print("PASS")


if __name__ == "__main__":
    main()
