"""GUI test of the main window's menus under Wine: starts vantrel.exe with
the sample calculator and Single Instance on, chooses View > Zoom > 0.5x and
then 1x with real key presses and checks the window's size each time, opens
File > Open Calculator... and cancels the dialog, opens and closes Help >
About, then starts a second vantrel.exe naming another copy of the sample
skin (titled "Other Sample") and sees the first window open it (its
recent.cfg names the copy first) while the second process ends without a
window of its own. Last, File > Select skin > Default puts the catalog's
sample skin back into the window.

usage: menus_window_test.py --program-dir DIR --work-dir DIR --wine-run SCRIPT
"""

import os
import shutil
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sample_window_test import (L, Program, TITLE, close_and_wait, fail, find_window,  # noqa: E402
                                gui_test_arguments, wait_for, windows_path, windows_titled)

SINGLE_INSTANCE = 0x4
SHOW_TITLE_AND_MENU = 0x60


def settings_record(flags, scaling=0):
    """The 24-byte settings record with its check value (scaling: 0
    Lanczos, 1 halftone, 2 nearest neighbour)."""
    magic, version, dialect = 0x564C5753, 2, 0
    check = ((flags * 65537) ^ (version * 16777619) ^ magic ^ (dialect * 257) ^ (scaling * 8191)) & 0xFFFFFFFF
    return struct.pack("<6I", magic, version, flags, dialect, check, scaling)


def geometry(window):
    out = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if "Geometry:" in line:
            w, h = line.split("Geometry:")[1].strip().split("x")
            return int(w), int(h)
    return None


def keys(window, *names):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], capture_output=True)
    for name in names:
        subprocess.run(["xdotool", "key", "--delay", "120", name], check=True, capture_output=True)
        time.sleep(0.25)


def zoom_step(window, downs):
    """View > Zoom, then `downs` times Down from its first item, then Enter."""
    keys(window, "alt+v", "z", *(["Down"] * downs), "Return")


def open_and_dismiss(window, menu_keys, title, key, what, typed=None):
    """Chooses the command with the keys, finds the window it opens by its
    title, types the text into it when one is given and sends it the key,
    which must close it."""
    before = windows_titled(title)
    keys(window, *menu_keys)
    opened = find_window(title, 15, before)
    if not opened:
        fail("%s showed no window titled %s" % (what, title))
    subprocess.run(["xdotool", "windowfocus", "--sync", opened], capture_output=True)
    if typed is not None:
        time.sleep(0.5)
        subprocess.run(["xdotool", "type", "--delay", "20", typed], check=True, capture_output=True)
    subprocess.run(["xdotool", "key", key], check=True, capture_output=True)
    if not wait_for(lambda: opened not in windows_titled(title), 10):
        fail("%s: %s did not close its window" % (what, key))


def main():
    args = gui_test_arguments()
    work = os.path.abspath(args.work_dir)
    shutil.rmtree(work, ignore_errors=True)
    appdata, local = os.path.join(work, "appdata"), os.path.join(work, "localappdata")
    os.makedirs(os.path.join(appdata, "VantrelPlus"))
    os.makedirs(local)
    with open(os.path.join(appdata, "VantrelPlus", "settings-v1.bin"), "wb") as f:
        f.write(settings_record(SHOW_TITLE_AND_MENU | SINGLE_INSTANCE))
    # A second copy of the sample's skin, outside the program folder.
    other = os.path.join(work, "other")
    shutil.copytree(os.path.join(args.program_dir, "faceplates", "sample"), other)
    other_kml = os.path.join(other, "sample.kml")
    with open(other_kml) as f:
        kml = f.read()
    with open(other_kml, "w") as f:
        f.write(kml.replace('title "%s"' % L.TITLE, 'title "Other Sample"'))
    other_title = "Other Sample - Vantrel+"
    log = open(os.path.join(work, "wine.log"), "w")
    env = {"APPDATA": windows_path(appdata), "LOCALAPPDATA": windows_path(local)}
    exe = os.path.join(args.program_dir, "vantrel.exe")

    program = Program(args.wine_run, exe, ["sample"], env, log)
    second = None
    try:
        window = find_window(TITLE, 60, set())
        if not window:
            fail("no window titled %r within 60 s" % TITLE)
        full = wait_for(lambda: geometry(window), 10)
        time.sleep(1.0)
        full = geometry(window)
        print("opened at %dx%d" % full)

        # Zoom In, Zoom Out, Default Zoom, then the steps 0.5x, 0.75x, 1x.
        zoom_step(window, 3)
        half = wait_for(lambda: geometry(window) if geometry(window) != full else None, 10)
        if not half or (full[0] - half[0], full[1] - half[1]) != (L.WIDTH // 2, L.HEIGHT // 2):
            fail("View > Zoom > 0.5x made the window %s from %s; expected %d x %d less" %
                 (half, full, L.WIDTH // 2, L.HEIGHT // 2))
        print("View > Zoom > 0.5x: %dx%d" % half)
        zoom_step(window, 5)
        back = wait_for(lambda: geometry(window) if geometry(window) != half else None, 10)
        if back != full:
            fail("View > Zoom > 1x made the window %s; expected %s" % (back, full))
        print("View > Zoom > 1x: %dx%d" % back)

        # File > Open Calculator... opens the common dialog; Escape cancels it.
        open_and_dismiss(window, ("alt+f", "o"), "Open", "Escape", "File > Open Calculator...")
        if program.process.poll() is not None:
            fail("the program ended with the cancelled dialog")
        print("File > Open Calculator...: the dialog opened and was cancelled")
        # Help > About shows its box; Enter closes it.
        open_and_dismiss(window, ("alt+h", "a"), "About Vantrel+", "Return", "Help > About")
        print("Help > About: the box opened and closed")

        # A second start hands its document to this window and ends.
        second = Program(args.wine_run, exe, [windows_path(other_kml)], env, log)
        code = second.wait(60)
        if code != 0:
            fail("the second vantrel.exe ended with %s" % code)
        recent = os.path.join(appdata, "VantrelPlus", "recent.cfg")
        first_line = lambda: open(recent, "rb").read().split(b"\r\n")[0] if os.path.exists(recent) else b""  # noqa
        taken = wait_for(lambda: first_line().lower().endswith(b"other\\sample.kml"), 10)
        if not taken:
            fail("the first window did not open the second start's document (recent.cfg starts %r)" % first_line())
        if windows_titled(TITLE) or windows_titled(other_title) != {window}:
            fail("a second calculator window opened, or the first does not show the other skin")
        print("second start: handed %s to the running window and ended" % windows_path(other_kml))

        # File > Select skin > Default puts the catalog's skin of the model
        # back into the window.
        keys(window, "alt+f", "s", "Return")
        if not wait_for(lambda: windows_titled(TITLE) == {window}, 10):
            fail("File > Select skin > Default did not bring back the sample's skin (titles %r)" %
                 subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True).stdout)
        if program.process.poll() is not None:
            fail("the program ended")
        print("File > Select skin > Default: the window shows %s again" % TITLE)

        code = close_and_wait(window, program)
    finally:
        for p in (program, second):
            if p and p.process.poll() is None:
                p.process.kill()
    if code != 0:
        fail("vantrel.exe ended with exit code %s" % code)
    print("PASS")


if __name__ == "__main__":
    main()
