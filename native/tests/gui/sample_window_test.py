"""GUI test of vantrel.exe under Wine: starts the program with the sample
calculator, finds its window by title, clicks a key of the face, sees the
display change in the window's pixels, types a digit on the PC keyboard and
sees it on the display, closes the window with Alt+F4 and
expects exit code 0 and the settings file in the test's own application
data folder. It also times the start to the first painted frame against a
program that only opens a window (vl_first_paint_probe.exe).

Needs DISPLAY (scripts/gui-tests.sh runs it under Xvfb), xdotool and
ImageMagick's import.

usage: sample_window_test.py --program-dir DIR --tools-dir DIR --work-dir DIR --wine-run SCRIPT
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "sample"))
import sample_layout as L  # noqa: E402

TITLE = "%s - Vantrel+" % L.TITLE
DEFAULT_SETTINGS = bytes([0x53, 0x57, 0x4C, 0x56, 2, 0, 0, 0, 0x60, 0, 0, 0,
                          0, 0, 0, 0, 0x15, 0x54, 0x2C, 0x54, 0, 0, 0, 0])


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def windows_path(path):
    """The path as the Windows side sees it (Wine maps / to Z:)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Program:
    """A Windows program started under Wine through cmd, so that the
    environment variables given reach it (Wine sets APPDATA and LOCALAPPDATA
    itself for the first process of a command line)."""

    def __init__(self, wine_run, exe, args, env_vars, log):
        sets = "".join("set %s=%s&& " % (k, v) for k, v in env_vars.items())
        command = sets + windows_path(exe) + "".join(" " + a for a in args)
        env = dict(os.environ)
        env.setdefault("WINEDEBUG", "-all")
        self.started = time.time()
        self.process = subprocess.Popen(["bash", wine_run, "cmd", "/c", command], stdin=subprocess.DEVNULL,
                                        stdout=log, stderr=subprocess.STDOUT, env=env)

    def wait(self, timeout):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return None


def xdotool(*args):
    r = subprocess.run(["xdotool"] + list(args), capture_output=True, text=True)
    return r.stdout.split()


def windows_titled(title):
    return set(xdotool("search", "--name", "^%s$" % title.replace("+", "\\+")))


def find_window(title, timeout, old):
    """A window with the title that was not there before (`old`)."""
    end = time.time() + timeout
    while time.time() < end:
        new = windows_titled(title) - old
        if new:
            return max(new, key=int)
        time.sleep(0.1)
    return None


def screenshot(window):
    """The window's pixels: (width, height, rgb bytes)."""
    r = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], capture_output=True)
    data = r.stdout
    if r.returncode != 0 or not data.startswith(b"P6"):
        return None
    fields, pos = [], 2
    while len(fields) < 3:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(int(data[start:pos]))
    width, height, _maximum = fields
    return width, height, data[pos + 1:pos + 1 + 3 * width * height]


def near(rgb, want, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, want))


class Face:
    """Where the picture lies in the window, found from the display's
    background colour, whose rectangle the layout gives."""

    def __init__(self, shot):
        width, height, rgb = shot
        self.shot = shot
        xs, ys = [], []
        for y in range(0, height):
            row = y * width * 3
            for x in range(0, width):
                if near(rgb[row + 3 * x:row + 3 * x + 3], L.DISPLAY_BG, 6):
                    xs.append(x)
                    ys.append(y)
        if len(xs) < 100:
            raise ValueError("no display in the window")
        dx, dy, dw, dh = L.DISPLAY
        self.scale = (max(xs) - min(xs) + 1) / dw
        self.left = min(xs) - dx * self.scale
        self.top = min(ys) - dy * self.scale

    def to_window(self, x, y):
        return int(self.left + x * self.scale + 0.5), int(self.top + y * self.scale + 0.5)

    def pixel(self, shot, x, y):
        width, _height, rgb = shot
        wx, wy = self.to_window(x, y)
        i = 3 * (wy * width + wx)
        return tuple(rgb[i:i + 3])


def find_face(window):
    shot = screenshot(window)
    try:
        return Face(shot) if shot else None
    except ValueError:
        return None


def segment_lit(face, shot, digit, segment):
    sx, sy, sw, sh = L.SEGMENTS[segment]
    x = L.DISPLAY[0] + L.DIGIT_OFFSET[0] + digit * L.DIGIT_SIZE[0] + sx + sw / 2
    y = L.DISPLAY[1] + L.DIGIT_OFFSET[1] + sy + sh / 2
    r, g, b = face.pixel(shot, x, y)
    return r > 160 and g < 140 and b < 140


def digit_segments(face, shot, digit):
    return "".join(s for s in "abcdefg" if segment_lit(face, shot, digit, s))


def click_key(window, face, legend):
    """Clicks the centre of the key with the legend; its window point."""
    _code, _legend, _label, column, row, _function = [k for k in L.KEYS if k[1] == legend][0]
    kx, ky, kw, kh = L.key_rect(column, row)
    wx, wy = face.to_window(kx + kw / 2, ky + kh / 2)
    subprocess.run(["xdotool", "mousemove", "--window", window, str(wx), str(wy), "click", "1"], check=True,
                   capture_output=True)
    return wx, wy


def close_and_wait(window, program):
    """Closes the window as a user does (Alt+F4); the program's exit code."""
    subprocess.run(["xdotool", "key", "--window", window, "alt+F4"], check=True, capture_output=True)
    return program.wait(30)


def wait_for(condition, timeout, step=0.1):
    end = time.time() + timeout
    while True:
        value = condition()
        if value or time.time() >= end:
            return value
        time.sleep(step)


def paint_times(path):
    times = {}
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                parts = line.split()
                if len(parts) == 2:
                    times.setdefault(parts[0], float(parts[1]))
    return times


def run_probe(args, work, log):
    """The probe's time to its first paint, or (None, exit code) when it did
    not paint and exit."""
    path = os.path.join(work, "probe-paint.log")
    if os.path.exists(path):
        os.remove(path)
    probe = Program(args.wine_run, os.path.join(args.tools_dir, "vl_first_paint_probe.exe"), [],
                    {"VL_PAINT_LOG": windows_path(path)}, log)
    code = probe.wait(60)
    t = paint_times(path).get("probe-first-paint")
    if code != 0 or t is None:
        return None, code
    return t - probe.started, code


def time_probe(args, work, log):
    t, code = run_probe(args, work, log)
    if t is None:
        fail("the probe program did not paint and exit (exit code %s)" % code)
    return t


def start_session(args, work, log):
    """The first program of a Wine session also waits for the session. Right
    after the prefix was made, Wine's start of that first program can fail
    ("ShellExecuteEx failed"), so it gets a few tries; only the probes that
    are timed must succeed at once."""
    for _ in range(3):
        if run_probe(args, work, log)[0] is not None:
            return
        time.sleep(1)


def gui_test_arguments(*extra):
    """The arguments every GUI test takes (--program-dir, --work-dir,
    --wine-run) and the named extra ones; the test fails without DISPLAY.
    The Wine prefix outlives a test, so its registry is cleared of the
    program's values first: no test sees another's remembered state file,
    speed or skin."""
    parser = argparse.ArgumentParser()
    for name in ("--program-dir", "--work-dir", "--wine-run") + extra:
        parser.add_argument(name, required=True)
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        fail("no DISPLAY: run through scripts/gui-tests.sh")
    subprocess.run([args.wine_run, "reg", "delete", r"HKCU\Software\VantrelPlus", "/f"], capture_output=True)
    return args


def fresh_work(args):
    """The test's work folder, emptied, with application data folders for
    the program and a log of Wine's output: (work, appdata, local, log)."""
    work = os.path.abspath(args.work_dir)
    shutil.rmtree(work, ignore_errors=True)
    appdata, local = os.path.join(work, "appdata"), os.path.join(work, "localappdata")
    os.makedirs(appdata)
    os.makedirs(local)
    return work, appdata, local, open(os.path.join(work, "wine.log"), "w")


def work_and_close(program, title, old_windows, work):
    """Finds the program's window, runs work(window) on it, closes the
    window with Alt+F4 and expects exit code 0; the program is killed when
    anything fails."""
    code = None
    try:
        window = find_window(title, 60, old_windows)
        if not window:
            fail("no window titled %r within 60 s" % title)
        work(window)
        code = close_and_wait(window, program)
    finally:
        if program.process.poll() is None:
            program.process.kill()
    if code != 0:
        fail("vantrel.exe ended with exit code %s" % code)


def main():
    args = gui_test_arguments("--tools-dir")

    tools = sorted(n for n in os.listdir(args.program_dir) if n.startswith("vl_"))
    if tools:
        fail("the program folder, meant to be copied as it is, holds test tools: %s" % ", ".join(tools))

    work, appdata, local, log = fresh_work(args)
    paint_log = os.path.join(work, "paint.log")

    start_session(args, work, log)
    probe_before = time_probe(args, work, log)

    old_windows = windows_titled(TITLE)
    program = Program(args.wine_run, os.path.join(args.program_dir, "vantrel.exe"), ["sample"],
                      {"APPDATA": windows_path(appdata), "LOCALAPPDATA": windows_path(local),
                       "VL_PAINT_LOG": windows_path(paint_log)}, log)

    def work_the_window(window):
        face = wait_for(lambda: find_face(window), 15)
        if not face:
            fail("no calculator display in the window within 15 s")
        before = wait_for(lambda: digit_segments(face, screenshot(window), 1) == "abcdef", 10)
        if not before:
            fail("the display does not show 0. (digit 1: %r)" % digit_segments(face, screenshot(window), 1))

        wx, wy = click_key(window, face, "7")
        changed = wait_for(lambda: digit_segments(face, screenshot(window), 1) == "abc", 10)
        if not changed:
            fail("clicking 7 did not show 7. (digit 1: %r)" % digit_segments(face, screenshot(window), 1))
        print("clicked key 7 at (%d, %d): the display changed from 0. to 7." % (wx, wy))

        # Typing 8 on the PC keyboard presses the face's 8 through the skin's
        # scancode blocks.
        subprocess.run(["xdotool", "windowfocus", window], capture_output=True)
        subprocess.run(["xdotool", "key", "--delay", "120", "8"], check=True, capture_output=True)

        def shows_8():
            shot = screenshot(window)
            return any(digit_segments(face, shot, d) == "abcdefg" for d in range(L.DIGITS))
        if not wait_for(shows_8, 10):
            fail("typing 8 on the PC keyboard did not show 8 (digits: %r)" %
                 [digit_segments(face, screenshot(window), d) for d in range(L.DIGITS)])
        print("typed 8 on the PC keyboard: the display shows 8.")

    work_and_close(program, TITLE, old_windows, work_the_window)

    settings = os.path.join(appdata, "VantrelPlus", "settings-v1.bin")
    if not os.path.exists(settings):
        fail("no settings file at %s" % settings)
    with open(settings, "rb") as f:
        if f.read() != DEFAULT_SETTINGS:
            fail("the settings file does not hold the default record")
    recent = os.path.join(appdata, "VantrelPlus", "recent.cfg")
    if not os.path.exists(recent) or b"sample.kml" not in open(recent, "rb").read():
        fail("recent.cfg does not name the sample")

    times = paint_times(paint_log)
    probe_after = time_probe(args, work, log)
    if "first-paint" in times and "first-frame" in times:
        probe = (probe_before + probe_after) / 2
        print("start to first paint: vantrel.exe %.3f s (empty window), %.3f s (calculator frame); "
              "probe %.3f s (mean of %.3f and %.3f)" % (times["first-paint"] - program.started,
                                                     times["first-frame"] - program.started, probe,
                                                     probe_before, probe_after))
    print("PASS")


if __name__ == "__main__":
    main()
