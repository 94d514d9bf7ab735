"""GUI test of the program's message boxes under Wine: starts vantrel.exe on
a program folder of its own with the common mistakes of a new user (a broken
skin, a missing picture, a skin without its definition, a definition without
ROM words, a corrupt settings file) and checks the text of each box. Wine's
"win" debug channel reports every text given to a window, the box's among
them. Last, without a display, the program must say so and exit with 1.

Needs DISPLAY (scripts/gui-tests.sh runs it under Xvfb).

usage: message_box_test.py --program-dir DIR --work-dir DIR --wine-run SCRIPT
"""

import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sample_window_test import Program, fail, gui_test_arguments, windows_path  # noqa: E402

GENERAL = "Cannot load calculator. Select a prepared KML file with its VCD and image assets."
V41 = ("Cannot open the V41 configuration or find its prepared calculator.\nKeep faceplates/41c, 41cv and 41cx (or "
       "their -adaptive faces) beside vantrel.exe (or use build/all-calculators). Check the .lod file and its "
       "MOD/RAW sidecars.\nThe current calculator was preserved.")


def unescape(text):
    """A text as Wine's debug output quotes it, back to the text."""
    out, i = [], 0
    simple = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"'}
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n in simple:
                out.append(simple[n])
                i += 2
                continue
            if n == "x":
                out.append(chr(int(text[i + 2:i + 6], 16)))
                i += 6
                continue
        out.append(c)
        i += 1
    return "".join(out)


def window_texts(log_path):
    texts = []
    with open(log_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = re.search(r':set_window_text L"(.*)"', line)
            if m:
                texts.append(unescape(m.group(1)))
    return texts


def says(text, expected):
    """The box text holds the expected text (and maybe more after it), or
    is its start where Wine's debug output cut a long text."""
    return text.startswith(expected) or (len(text) >= 200 and expected.startswith(text))


def end_session():
    prefix = os.environ.get("VL_WINEPREFIX") or os.path.join(os.environ["VL_BUILD_DIR"], "wineprefix")
    env = dict(os.environ, WINEPREFIX=prefix)
    subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=env, stderr=subprocess.DEVNULL)


def copy_skin(program, model):
    """faceplates/<model>: the sample's skin with its model renamed."""
    src = os.path.join(program, "faceplates", "sample")
    dst = os.path.join(program, "faceplates", model)
    shutil.copytree(src, dst)
    os.remove(os.path.join(dst, "sample.kml"))
    with open(os.path.join(src, "sample.kml"), encoding="utf-8") as f:
        kml = f.read().replace('model "sample"', 'model "%s"' % model)
    return dst, kml


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main():
    args = gui_test_arguments()

    work = os.path.abspath(args.work_dir)
    shutil.rmtree(work, ignore_errors=True)
    program = os.path.join(work, "program")
    shutil.copytree(args.program_dir, program)
    appdata, local = os.path.join(work, "appdata"), os.path.join(work, "localappdata")
    os.makedirs(local)
    win = windows_path

    with open(os.path.join(program, "calculators", "sample", "sample.vcd"), encoding="utf-8") as f:
        sample_vcd = f.read()

    # A skin with a syntax error on its third line.
    bad = os.path.join(work, "bad", "bad.kml")
    write(bad, 'global\n  model "bad"\n  bogus\nend\n')
    # A skin whose picture is missing, with its definition.
    nopic, kml = copy_skin(program, "nopic")
    write(os.path.join(nopic, "nopic.kml"), kml.replace('image "sample.png"', 'image "gone.png"'))
    write(os.path.join(program, "calculators", "nopic", "nopic.vcd"), sample_vcd)
    # A skin folder without its definition.
    mycalc, kml = copy_skin(program, "mycalc")
    write(os.path.join(mycalc, "mycalc.kml"), kml)
    # A definition without ROM words.
    norom, kml = copy_skin(program, "norom")
    write(os.path.join(norom, "norom.kml"), kml)
    norom_vcd = os.path.join(program, "calculators", "norom", "norom.vcd")
    write(norom_vcd, re.sub(r"<loc [^>]*/>", "", sample_vcd))

    # A V41 configuration, with no prepared HP-41 beside the program.
    lod = os.path.join(work, "v41", "setup.lod")
    write(lod, "$MODULE NUT-CV\n")

    settings = os.path.join(appdata, "VantrelPlus", "settings-v1.bin")
    cases = [
        ("a skin with a syntax error", [win(bad)], None,
         GENERAL + "\n\n" + win(bad) + ", line 3: unknown keyword."),
        ("a missing picture", [win(os.path.join(nopic, "nopic.kml"))], None,
         GENERAL + "\n\n" + win(os.path.join(nopic, "gone.png")) + ": the picture is missing."),
        ("a skin without its definition", ["mycalc"], None,
         "No calculator is named mycalc. Use File > Choose Calculator to browse the available calculators.\n\n"
         "The skin " + win(os.path.join(mycalc, "mycalc.kml")) + " was found, but not its definition: it was "
         "looked for at " + win(os.path.join(program, "calculators", "mycalc", "mycalc.vcd")) + " and at " +
         win(os.path.join(mycalc, "mycalc.vcd")) + "."),
        ("a definition without ROM words", ["norom"], None,
         "Cannot load calculator definition: " + win(norom_vcd) +
         " holds no ROM words, so the calculator has no firmware to run."),
        ("a V41 configuration without its prepared calculator", [win(lod)], None, V41),
        ("/console alone without the prepared HP-41CV", ["/console"], None, V41),
        ("a corrupt settings file", ["sample"], b"\x00" * 25,
         "The saved settings could not be read. Defaults will be used; the file is preserved until you save "
         "Settings.\n\nSettings file: " + win(settings)),
    ]
    os.environ["WINEDEBUG"] = "-all,+win"
    failures = []
    for n, (what, argv, settings_bytes, expected) in enumerate(cases):
        shutil.rmtree(appdata, ignore_errors=True)
        os.makedirs(os.path.dirname(settings))
        if settings_bytes is not None:
            with open(settings, "wb") as f:
                f.write(settings_bytes)
        log_path = os.path.join(work, "case%d.log" % n)
        with open(log_path, "w") as log:
            p = Program(args.wine_run, os.path.join(program, "vantrel.exe"), argv,
                        {"APPDATA": win(appdata), "LOCALAPPDATA": win(local)}, log)
            end = time.time() + 60
            texts = []
            while time.time() < end and not any(says(t, expected) for t in texts):
                time.sleep(0.2)
                texts = window_texts(log_path)
            subprocess.run(["bash", args.wine_run, "taskkill", "/f", "/im", "vantrel.exe"], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if p.wait(30) is None:
                end_session()
        if not any(says(t, expected) for t in texts):
            near = [t for t in window_texts(log_path) if len(t) > 40]
            failures.append("%s: no box said\n  %r\n  texts seen: %r" % (what, expected, near))
        else:
            print("ok: %s" % what)
    # No display to show the window on: a message on stderr and exit code 1.
    env = dict(os.environ, WINEDEBUG="-all")
    env.pop("DISPLAY")
    r = subprocess.run(["bash", args.wine_run, os.path.join(program, "vantrel.exe"), "sample"], env=env,
                       stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
    want = "vantrel: cannot create the main window"
    if r.returncode != 1 or want not in r.stderr:
        failures.append("without a display: exit code %s, stderr %r" % (r.returncode, r.stderr[-400:]))
    else:
        print("ok: without a display")
    end_session()
    if failures:
        fail("\n".join(failures))
    print("PASS: %d message boxes and the start without a display" % len(cases))


if __name__ == "__main__":
    main()
