#!/usr/bin/env python3
"""Prints the link-level cycles of the built libraries that span more than one
folder: groups of object files that reach each other through the symbols they
define and use (strongly connected components), when their sources lie in
more than one folder. Exits with 1 when there is any.

    link_cycles.py [BUILD_DIR]     (default build/native)"""
import collections
import os
import re
import subprocess
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def layer_names():
    """The layer names of cmake/layers.txt, whose libraries are vl_NAME."""
    names = []
    for line in open(os.path.join(REPO, "cmake", "layers.txt"), encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if line:
            names.append(line.split(":")[0].strip())
    return names


def objects(build):
    """(source path, object path) of every object of the layer libraries."""
    found = []
    for name in layer_names():
        top = os.path.join(build, "CMakeFiles", f"vl_{name}.dir")
        for root, dirs, files in os.walk(top):
            for file in files:
                if file.endswith((".o", ".obj")):
                    path = os.path.join(root, file)
                    source = os.path.relpath(path, top).replace(os.sep, "/").rsplit(".", 1)[0]
                    if os.path.exists(os.path.join(REPO, source)):  # not the object of a removed source
                        found.append((source, path))
    return sorted(found)


def symbols(path):
    """(defined, undefined) external symbols of an object file."""
    out = subprocess.run(["nm", "-P", path], capture_output=True, text=True, check=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2:
            continue
        name, kind = parts[0], parts[1]
        if kind == "U":
            undefined.add(name)
        elif kind in "TDBRu":  # weak definitions (inline functions) belong to every user
            defined.add(name)
    return defined, undefined


def components(graph):
    """Strongly connected components of a graph {node: set(node)} (Tarjan)."""
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        work = [(v, iter(sorted(graph[v])))]
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        while work:
            node, edges = work[-1]
            advanced = False
            for w in edges:
                if w not in index:
                    index[w] = low[w] = counter[0]
                    counter[0] += 1
                    stack.append(w)
                    on_stack.add(w)
                    work.append((w, iter(sorted(graph[w]))))
                    advanced = True
                    break
                if w in on_stack:
                    low[node] = min(low[node], index[w])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    group.append(w)
                    if w == node:
                        break
                result.append(sorted(group))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return result


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "build", "native")
    objs = objects(build)
    if not objs:
        print(f"link_cycles: no library objects under {build}")
        return 1
    defined_by, uses = {}, {}
    for source, path in objs:
        defined, undefined = symbols(path)
        uses[source] = undefined
        for name in defined:
            defined_by.setdefault(name, source)
    graph = {s: {defined_by[n] for n in uses[s] if n in defined_by and defined_by[n] != s} for s, _ in objs}
    spanning = []
    for group in components(graph):
        folders = sorted({os.path.dirname(s) for s in group})
        if len(folders) > 1:
            spanning.append((group, folders))
    for group, folders in spanning:
        print(f"cycle of {len(group)} files across {', '.join(folders)}:")
        for source in group:
            reached = sorted(t for t in graph[source] if t in group)
            print(f"  {source} -> {', '.join(reached)}")
    if spanning:
        print(f"link_cycles: {len(spanning)} cycle(s) span more than one folder")
        return 1
    print(f"link_cycles: no cycle spans more than one folder ({len(objs)} files)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
