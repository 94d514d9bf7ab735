"""GUI test of vantrel.exe under Wine with the sample calculator drawn from
its vector face: opens the face skin (faceplates/sample-face/sample.kml),
sets View > Zoom > 1x, clicks key 7 and sees 7 on the display, makes the
window smaller with View > Zoom > 0.75x, clicks key 8 there and sees 8,
turns the window to the landscape face with View > Rotate Orientation and
back, goes back to 1x (the zoom is kept per model for the next test) and
closes the window with Alt+F4 (exit code 0).

usage: sample_face_window_test.py --program-dir DIR --work-dir DIR --wine-run SCRIPT
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menus_window_test import geometry, keys, zoom_step  # noqa: E402
from sample_window_test import (L, Program, TITLE, click_key, digit_segments, fail, find_face, fresh_work,  # noqa: E402
                                gui_test_arguments, screenshot, wait_for, windows_path, windows_titled,
                                work_and_close)


def digits_shown(face, window):
    shot = screenshot(window)
    return [digit_segments(face, shot, d) for d in range(L.DIGITS)] if shot else []


def face_at_scale(window, scale):
    face = find_face(window)
    return face if face and abs(face.scale - scale) < 0.05 else None


def two_sizes(window):
    if not wait_for(lambda: find_face(window), 15):
        fail("no calculator display in the window within 15 s")
    zoom_step(window, 5)
    face = wait_for(lambda: face_at_scale(window, 1), 15)
    if not face:
        fail("View > Zoom > 1x did not show the face at its design size")
    if not wait_for(lambda: digits_shown(face, window)[1:2] == ["abcdef"], 10):
        fail("the face does not show 0. (digits: %r)" % digits_shown(face, window))
    full = geometry(window)
    wx, wy = click_key(window, face, "7")
    if not wait_for(lambda: digits_shown(face, window)[1:2] == ["abc"], 10):
        fail("clicking 7 on the face did not show 7. (digits: %r)" % digits_shown(face, window))
    print("window %dx%d, scale %.2f: clicked key 7 at (%d, %d), the display shows 7." %
          (full[0], full[1], face.scale, wx, wy))

    zoom_step(window, 4)
    small = wait_for(lambda: face_at_scale(window, 0.75), 15)
    if not small:
        fail("View > Zoom > 0.75x did not show the face at three quarters of its size")
    wx, wy = click_key(window, small, "8")
    if not wait_for(lambda: "abcdefg" in digits_shown(small, window), 10):
        fail("clicking 8 on the smaller face did not show 8 (digits: %r)" % digits_shown(small, window))
    print("window %dx%d, scale %.2f: clicked key 8 at (%d, %d), the display shows 8." %
          (geometry(window) + (small.scale, wx, wy)))

    portrait = geometry(window)
    keys(window, "alt+v", "r")
    landscape = wait_for(lambda: geometry(window) if geometry(window)[0] > geometry(window)[1] else None, 15)
    if not landscape:
        fail("View > Rotate Orientation left the window at %dx%d" % geometry(window))
    print("View > Rotate Orientation: %dx%d became %dx%d" % (portrait + landscape))
    keys(window, "alt+v", "r")
    if not wait_for(lambda: geometry(window)[0] < geometry(window)[1], 15):
        fail("a second View > Rotate Orientation left the window at %dx%d" % geometry(window))
    zoom_step(window, 5)


def work_the_face_skin(work, settings=None):
    """Starts vantrel.exe with the sample's face skin in a fresh work folder
    (with the settings record when given), runs work(window) and closes the
    window (exit code 0)."""
    args = gui_test_arguments()
    _work, appdata, local, log = fresh_work(args)
    if settings is not None:
        os.makedirs(os.path.join(appdata, "VantrelPlus"))
        with open(os.path.join(appdata, "VantrelPlus", "settings-v1.bin"), "wb") as f:
            f.write(settings)
    kml = os.path.join(args.program_dir, "faceplates", "sample-face", "sample.kml")
    if not os.path.exists(kml):
        fail("the build wrote no face skin at %s" % kml)
    old_windows = windows_titled(TITLE)
    program = Program(args.wine_run, os.path.join(args.program_dir, "vantrel.exe"), [windows_path(kml)],
                      {"APPDATA": windows_path(appdata), "LOCALAPPDATA": windows_path(local)}, log)
    work_and_close(program, TITLE, old_windows, work)
    print("PASS")


if __name__ == "__main__":
    work_the_face_skin(two_sizes)
