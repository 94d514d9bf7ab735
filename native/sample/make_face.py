"""Writes the sample calculator's vector faces (portrait and landscape) and
the regular font they name into the skin folder given as the argument."""

import os
import shutil
import sys

import sample_layout as L

FONT = "vantrel_heros_regular.ttf"


def rgb(c):
    return "#%02x%02x%02x" % c


def common(lines, display_xy):
    dx, dy = display_xy
    lines += [
        'font regular "%s"' % FONT,
        "color body #2b2b30",
        "color key #4a4a52",
        "color keyfn #8a5a20",
        "color legend #f0f0f0",
        "background #1a1a1e",
        "display %d %d %d %d %s %s" % (dx, dy, L.DISPLAY[2], L.DISPLAY[3], rgb(L.DISPLAY_BG), rgb(L.SEGMENT_RGB)),
        "digits %d %d %d %d %d" % (L.DIGITS, dx + L.DIGIT_OFFSET[0], dy + L.DIGIT_OFFSET[1], L.DIGIT_SIZE[0],
                                   L.DIGIT_SIZE[1]),
    ]
    for letter, (x, y, w, h) in sorted(L.SEGMENTS.items()):
        lines.append("segment %s %d %d %d %d %d %d %d %d" % (letter, x, y, x + w, y, x + w, y + h, x, y + h))
    lines += ["tag display-frame",
              "rect %d %d %d %d radius 4 fill #000000 stroke #606068 2" % (dx - 6, dy - 6, L.DISPLAY[2] + 12,
                                                                        L.DISPLAY[3] + 12),
              "tag none"]


def keys(lines, rects):
    for code, legend, _label, column, row, function in L.KEYS:
        x, y, w, h = rects(column, row)
        lines.append("key %d %d %d %d %d cover %d %d %d %d travel 2" % (code, x, y, w, h, x - 4, y - 4, w + 8, h + 8))
        colour = "keyfn" if function else "key"
        lines.append("tag key-front")
        lines.append("when key %d 0 rect %d %d %d %d radius 6 gradient %s #2a2a30 stroke #101012 1.5" %
                     (code, x, y, w, h - 2, colour))
        lines.append("when key %d 1 rect %d %d %d %d radius 6 fill %s stroke #101012 1.5" %
                     (code, x, y, w, h - 2, colour))
        lines.append("tag key-legend")
        lines.append('when key %d 0 text %d %d 18 legend center "%s"' % (code, x + w // 2, y + h // 2, legend))
        lines.append('when key %d 1 text %d %d 18 legend center "%s"' % (code, x + w // 2, y + h // 2, legend))
        lines.append("tag none")


def switch(lines, box, labels):
    x, y, w, h = box
    lines.append("switch 0 %d %d %d %d 2 %d" % (x, y, w, h, L.SWITCH_DEFAULT))
    lines.append("rect %d %d %d %d radius 4 fill #101012" % box)
    lines.append("when 0 0 rect %d %d %d %d radius 3 fill #c0c0c8" % (x + 2, y + 2, w // 2 - 4, h - 4))
    lines.append("when 0 1 rect %d %d %d %d radius 3 fill #c0c0c8" % (x + w // 2 + 2, y + 2, w // 2 - 4, h - 4))
    for position, (lx, ly, lw, lh) in sorted(labels.items()):
        lines.append("switchlabel 0 %d %d %d %d %d" % (position, lx, ly, lw, lh))
        lines.append('text %d %d 12 legend center "%s"' % (lx + lw // 2, ly + lh // 2, "OFF" if position == 0 else "ON"))


def portrait():
    lines = ["# The sample calculator, portrait.", "face 1", "size %d %d" % (L.WIDTH, L.HEIGHT)]
    lines.append("rect 0 0 %d %d radius 18 gradient #34343a #202024 texture brushed 0 6 3 11" % (L.WIDTH, L.HEIGHT))
    common(lines, L.DISPLAY[:2])
    lines.append('text %d 24 14 legend center "%s"' % (L.WIDTH // 2, L.TITLE))
    switch(lines, L.SWITCH, L.SWITCH_LABELS)
    keys(lines, L.key_rect)
    return lines


def landscape():
    width, height = 760, 420
    lines = ["# The sample calculator, landscape.", "face 1", "size %d %d" % (width, height)]
    lines.append("rect 0 0 %d %d radius 18 gradient #34343a #202024 texture brushed 0 6 3 11" % (width, height))
    common(lines, (196, 44))
    lines.append('text %d 24 14 legend center "%s"' % (width // 2, L.TITLE))
    switch(lines, (330, 126, 100, 28), {0: (284, 130, 40, 20), 1: (436, 130, 40, 20)})
    keys(lines, lambda column, row: (28 + (column + 3 * (row % 2)) * 122, 196 + (row // 2) * 100, 96, 60))
    return lines


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, lines in (("sample.face", portrait()), ("sample-landscape.face", landscape())):
        with open(os.path.join(folder, name), "w", newline="\n") as f:
            f.write("\n".join(lines) + "\n")
    here = os.path.dirname(os.path.abspath(__file__))
    shutil.copyfile(os.path.join(here, "..", "..", "render", "fonts", FONT), os.path.join(folder, FONT))


if __name__ == "__main__":
    main()
