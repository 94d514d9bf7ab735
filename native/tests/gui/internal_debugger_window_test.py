"""GUI test of the Internal Debugger under Wine on the sample calculator:
opens it with Tools > Internal Debugger... (which pauses the calculator),
steps one instruction with F7 and sees the code panel move on, presses
Alt+F5 and sees the calculator stay paused (the cycle count in the status
line stands still), presses F5 and sees it run (the count moves), closes
the debugger with Alt+F4 and sees the calculator take a key clicked on its
face, then closes the program and expects exit code 0.

usage: internal_debugger_window_test.py --program-dir DIR --work-dir DIR --wine-run SCRIPT
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sample_window_test import (L, Program, TITLE, click_key, digit_segments, fail, find_face,  # noqa: E402
                                find_window, fresh_work, gui_test_arguments, screenshot,
                                wait_for, windows_path, windows_titled, work_and_close)

DEBUGGER_TITLE = "HP-%s Internal Debugger" % L.MODEL.upper()


def keys(window, *names):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], capture_output=True)
    for name in names:
        subprocess.run(["xdotool", "key", "--delay", "120", name], check=True, capture_output=True)
        time.sleep(0.25)


def status_line(window):
    """The pixels of the debugger's status line at the bottom of the window."""
    shot = screenshot(window)
    if not shot:
        return None
    width, height, data = shot
    return b"".join(data[3 * (y * width + 10):3 * (y * width + 600)] for y in range(height - 26, height - 6))


def code_panel(window):
    """The pixels of the code panel's upper rows (client-relative area)."""
    shot = screenshot(window)
    if not shot:
        return None
    width, _height, data = shot
    rows = []
    for y in range(60, 140):
        rows.append(data[3 * (y * width + 20):3 * (y * width + 480)])
    return b"".join(rows)


def main():
    args = gui_test_arguments()
    work, appdata, local, log = fresh_work(args)
    old_windows = windows_titled(TITLE)
    program = Program(args.wine_run, os.path.join(args.program_dir, "vantrel.exe"), ["sample"],
                      {"APPDATA": windows_path(appdata), "LOCALAPPDATA": windows_path(local)}, log)

    def work_the_window(window):
        face = wait_for(lambda: find_face(window), 15)
        if not face:
            fail("no calculator display in the window within 15 s")
        if not wait_for(lambda: digit_segments(face, screenshot(window), 1) == "abcdef", 10):
            fail("the display does not show 0.")

        before = windows_titled(DEBUGGER_TITLE)
        keys(window, "alt+t", "i")
        debugger = find_window(DEBUGGER_TITLE, 15, before)
        if not debugger:
            names = subprocess.run(["bash", "-c", "for w in $(xdotool search --name .); do xdotool getwindowname $w; done"],
                                   capture_output=True, text=True).stdout
            print("windows: %r" % sorted(set(names.splitlines())))
            fail("Tools > Internal Debugger... showed no window titled %r" % DEBUGGER_TITLE)
        time.sleep(1.0)
        print("Tools > Internal Debugger...: %r opened" % DEBUGGER_TITLE)

        # F7: one instruction; the code panel starts at the new program counter.
        first = code_panel(debugger)
        keys(debugger, "F7")
        if not wait_for(lambda: code_panel(debugger) != first, 10):
            fail("F7 did not move the code panel on")
        print("F7: the code panel moved to the next instruction")

        # Alt+F5 leaves the calculator paused: the status line's cycle count
        # stands still. F5 runs it: the count moves at every refresh.
        keys(debugger, "alt+F5")
        time.sleep(0.6)
        still = status_line(debugger)
        time.sleep(1.0)
        if status_line(debugger) != still:
            fail("the status line moved after Alt+F5: the calculator runs")
        print("Alt+F5: the calculator stayed paused")
        keys(debugger, "F5")
        time.sleep(0.6)
        moving = status_line(debugger)
        if not wait_for(lambda: status_line(debugger) != moving, 5):
            fail("the status line stood still after F5: the calculator does not run")
        print("F5: the calculator runs")

        # Closing the debugger leaves the calculator running: a key reaches
        # its display.
        subprocess.run(["xdotool", "key", "--window", debugger, "alt+F4"], check=True, capture_output=True)
        if not wait_for(lambda: debugger not in windows_titled(DEBUGGER_TITLE), 10):
            fail("Alt+F4 did not close the debugger")
        click_key(window, face, "7")
        if not wait_for(lambda: digit_segments(face, screenshot(window), 1) == "abc", 10):
            fail("the calculator does not take keys with the debugger closed (digit 1: %r)" %
                 digit_segments(face, screenshot(window), 1))
        print("the debugger closed; the calculator runs and took the key 7")

    work_and_close(program, TITLE, old_windows, work_the_window)
    print("PASS")


if __name__ == "__main__":
    main()
