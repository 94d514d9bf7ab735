#!/usr/bin/env python3
"""Checks that every source file includes only headers of its own layer and
of the layers below it (cmake/layers.txt). Prints each wrong-way include as
FILE:LINE: and exits with 1 when there is any."""
import os
import re
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_layers(path):
    """(folder -> layer name, layer name -> set of usable layer names)."""
    folders, below = {}, {}
    for line in open(path, encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        name, folder_text, below_text = (part.strip() for part in line.split(":"))
        for folder in folder_text.split():
            folders[folder] = name
        below[name] = {b for b in below_text.split() if b != "-"}
    usable = {}
    for name in below:  # the layers below, directly or further down
        seen, todo = {name}, list(below[name])
        while todo:
            b = todo.pop()
            if b not in seen:
                seen.add(b)
                todo.extend(below[b])
        usable[name] = seen
    return folders, usable


def layer_of(path, folders):
    """The layer of the deepest layer folder that holds path, or None."""
    best = None
    for folder in folders:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return folders[best] if best else None


def main():
    folders, usable = read_layers(os.path.join(REPO, "cmake", "layers.txt"))
    faults = 0
    for top in sorted({f.split("/")[0] for f in folders}):
        for root, dirs, files in os.walk(os.path.join(REPO, top)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(root, name), REPO)
                own = layer_of(path, folders)
                with open(os.path.join(REPO, path), encoding="utf-8", errors="replace") as f:
                    for number, text in enumerate(f, 1):
                        m = INCLUDE.match(text)
                        if not m:
                            continue
                        other = layer_of(m.group(1), folders)
                        if other and other not in usable[own]:
                            print(f"{path}:{number}: includes {m.group(1)} of layer {other}, above layer {own}")
                            faults += 1
    if faults:
        print(f"check_layers: {faults} include(s) of a layer above")
        return 1
    print("check_layers: every include stays in its layer or below")
    return 0


if __name__ == "__main__":
    sys.exit(main())
