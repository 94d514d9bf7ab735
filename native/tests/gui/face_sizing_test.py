"""GUI test of vantrel.exe under Wine: a face window zoomed from 1x to 0.5x
shows the face built again at the new size, not the 1x picture scaled down.
The settings scale pictures to the nearest pixel, so a scaled picture would
be an exact subsample of the 1x one; the built one differs from every
subsample along its edges and its texture. A key clicked at the new size
still changes the display. The window goes back to 1x (the zoom is kept per
model) and closes with Alt+F4 (exit code 0).

usage: face_sizing_test.py --program-dir DIR --work-dir DIR --wine-run SCRIPT
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menus_window_test import SHOW_TITLE_AND_MENU, geometry, settings_record, zoom_step  # noqa: E402
from sample_face_window_test import click_key, digits_shown, face_at_scale, work_the_face_skin  # noqa: E402
from sample_window_test import L, fail, find_face, gui_test_arguments, screenshot, wait_for  # noqa: E402

SCALING_NEAREST = 2
ZOOM_HALF, ZOOM_ONE = 3, 5  # Down presses in View > Zoom


def picture_pixels(face, shot, scale):
    """The face's picture (design size times scale) cut from the shot, as
    rows of RGB triples."""
    width, _height, rgb = shot
    left, top = int(round(face.left)), int(round(face.top))
    w, h = int(L.WIDTH * scale), int(L.HEIGHT * scale)
    rows = []
    for y in range(h):
        i = 3 * ((top + y) * width + left)
        rows.append([rgb[i + 3 * x:i + 3 * x + 3] for x in range(w)])
    return rows


def save_ppm(path, rows):
    with open(path, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (len(rows[0]), len(rows)))
        for row in rows:
            f.write(b"".join(row))


def best_subsample_match(full, half):
    """The largest share of the half-size pixels that equal the full-size
    pixels at (2x + dx, 2y + dy), over the four offsets."""
    best = 0.0
    for dy in (0, 1):
        for dx in (0, 1):
            same = total = 0
            for y, row in enumerate(half):
                fy = 2 * y + dy
                if fy >= len(full):
                    continue
                for x, pixel in enumerate(row):
                    fx = 2 * x + dx
                    if fx < len(full[fy]):
                        total += 1
                        same += pixel == full[fy][fx]
            best = max(best, same / total if total else 0.0)
    return best


def halve(window):
    if not wait_for(lambda: find_face(window), 15):
        fail("no calculator display in the window within 15 s")
    zoom_step(window, ZOOM_ONE)
    one = wait_for(lambda: face_at_scale(window, 1), 15)
    if not one:
        fail("View > Zoom > 1x did not show the face at its design size")
    full = picture_pixels(one, screenshot(window), 1)
    big = geometry(window)

    zoom_step(window, ZOOM_HALF)
    half = wait_for(lambda: face_at_scale(window, 0.5), 15)
    if not half:
        fail("View > Zoom > 0.5x did not show the face at half its size")
    small = geometry(window)
    if not (small[0] < big[0] and small[1] < big[1]):
        fail("View > Zoom > 0.5x left the window at %dx%d (it was %dx%d)" % (small + big))
    halved = picture_pixels(half, screenshot(window), 0.5)
    work = gui_test_arguments().work_dir
    save_ppm(os.path.join(work, "face-1x.ppm"), full)
    save_ppm(os.path.join(work, "face-0.5x.ppm"), halved)
    share = best_subsample_match(full, halved)
    print("window %dx%d at 1x, %dx%d at 0.5x; %.1f%% of the 0.5x picture equals a subsample of the 1x one" %
          (big + small + (100 * share,)))
    if share > 0.97:
        fail("the 0.5x picture is the 1x picture scaled down, not the face built at the new size")
    # The digits are too small to read at 0.5x: the display is read at 1x.
    wx, wy = click_key(window, half, "8")
    zoom_step(window, ZOOM_ONE)
    one = wait_for(lambda: face_at_scale(window, 1), 15)
    if not one:
        fail("View > Zoom > 1x did not bring the face back to its design size")
    if not wait_for(lambda: "abcdefg" in digits_shown(one, window), 10):
        fail("clicking 8 on the half-size face did not enter 8 (digits at 1x: %r)" % digits_shown(one, window))
    print("clicked key 8 at (%d, %d) of the half-size face: the display shows 8" % (wx, wy))


if __name__ == "__main__":
    work_the_face_skin(halve, settings_record(SHOW_TITLE_AND_MENU, SCALING_NEAREST))
