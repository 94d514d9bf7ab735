#!/usr/bin/env python3
"""Checks the house rules that the compiler does not:

  exception        no throw, try or catch (tests included), except the
                   allocation-failure catches listed below
  family-branch    no comparison with an ARCH_ value, no arch == / != and no
                   case ARCH_ outside a family's own folder and the one
                   processor lookup table (tests, tools and benchmarks aside)
  direct-output    no write to standard output or standard error (printf,
                   puts, fprintf(stderr, ...), std::cerr ...) outside the
                   diagnostics sink and the fixed lines listed below (tests,
                   tools, fuzz programs and benchmarks aside)
  process-text     no process-wide error or message text outside the three
                   listed below

Comments and string literals are left out before the rules are matched.
Prints FILE:LINE: RULE: the code, and exits with 1 when anything is found.
  Usage: scripts/check_rules.py [ROOT]   (ROOT: the source tree, default this one)
"""
import os
import re
import sys

# The folders that hold a family's own code; its facts may be branched on there.
FAMILY_FOLDERS = ("core/classic/", "core/woodstock/", "core/cricket/", "core/nut/", "core/capricorn/",
                  "core/lp_board/")
# The one table that maps an architecture number to its family.
PROCESSOR_LOOKUP = "core/sim/processor_lookup.cpp"

# Files that catch std::bad_alloc from a standard container and turn it into
# a failure status at their boundary: file -> the number of try blocks.
EXCEPTION_SITES = {
    "render/face/face_path.cpp": (1, "a path's points grow in a vector; no room fails the path"),
    "render/face/face_text_measure.cpp": (2, "a text's glyph runs grow in vectors; no room fails the measure"),
    "render/face/face_raster.cpp": (1, "the coverage rows are a vector; no room fails the fill"),
    "render/face/face_shape.cpp": (2, "a shape's outline and its row colours are vectors; no room fails the shape"),
    "render/face/face_grain.cpp": (1, "the grain texture is a vector; no room leaves the face plain"),
    "render/markup/markup_glyph.cpp": (1, "the shared glyph buffer grows; no room skips the glyph"),
    "render/raster/glyph_draw.cpp": (1, "a glyph's coverage buffer grows; no room skips the glyph"),
    "peripherals/printer/paper_render.cpp": (1, "the work raster and coverage are vectors; no room fails the picture"),
    "skins/overlay/overlay_parse.cpp": (2, "an overlay's items and texts grow in vectors; no room fails the read or the copy"),
    "render/overlay/overlay_layout.cpp": (1, "the laid-out items grow in vectors; no room fails the layout"),
    "instance/overlay/overlay_select.cpp": (1, "the overlay's source text is a string; no room fails the choice"),
    "native/card_library_model.cpp": (1, "the library's rows are a vector; no room empties the list"),
}

# Lines written straight to a standard stream, where their place and wording
# are fixed: file -> why.
OUTPUT_SITES = {
    "core/util/diagnostics.cpp": "the diagnostics sink itself: standard output and error without an installed sink",
    "peripherals/modules/mod_file.cpp": "the module file's header and page field lines, on standard error",
    "peripherals/modules/module_load.cpp": "the module loading and plugging lines, on standard error",
    "instance/face_skin/face_install.cpp": "the face install lines, on standard error",
    "render/text/font_assert.cpp": "the font engine's fatal check line, written and flushed before the abort",
    "native/win32/startup_win32.cpp": "no main window could be made: nothing shows the diagnostics log then",
}

# The process-wide texts that the design keeps: file -> why.
PROCESS_TEXT_SITES = {
    "core/calcdef/calcdef_error.cpp": "calcdef_last_error: the error text of the last definition load",
    "instance/calc_lifecycle.cpp": "calc_open_error: the failure text of the last calculator open",
    "core/state/state_reader.cpp": "state_error: the one last-load notice of the state reader and the V41 import",
}

THIRD_PARTY = ("stb_truetype",)
ASIDE = re.compile(r"(^|/)(tests|testsupport|bench|fuzz|tools)/")

EXCEPTION = re.compile(r"\b(throw|try|catch)\b")
FAMILY_BRANCH = re.compile(r"(==|!=)\s*ARCH_\w+|\bARCH_\w+\s*(==|!=)|\bcase\s+ARCH_\w+|"
                           r"\barch\s*(==|!=)|(==|!=)\s*(\w+(->|\.))*arch\b")
# Whether an architecture is named at all is no family's fact.
ARCH_NAMED = re.compile(r"\barch\s*(==|!=)\s*ARCH_UNKNOWN\b|\bARCH_UNKNOWN\s*(==|!=)\s*(\w+(->|\.))*arch\b")
DIRECT_OUTPUT = re.compile(r"\b(stderr|stdout)\b|\bstd::(cerr|cout|clog|print|println)\b|"
                           r"(?<![\w:.>])(std::)?(printf|vprintf|puts|putchar|perror)\s*\(")
PROCESS_TEXT = re.compile(r"^(?:static\s+|thread_local\s+|inline\s+)*(?:char|std::string|wchar_t)\s+"
                          r"(\w*(?:error|message|msg|reason|notice|failure|problem|why)\w*)\s*[\[;={]", re.I)
FUNCTION_STATIC_TEXT = re.compile(r"^\s+static\s+(?:thread_local\s+)?(?:char|std::string|wchar_t)\s+"
                                  r"(\w*(?:error|message|msg|reason|notice|failure|problem|why)\w*)\s*[\[;={]", re.I)


def code_lines(text):
    """The lines of a C++ text with comments and string and character
    literals blanked (line breaks kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delim = text[i + 2:open_paren]
            j = text.find(")" + delim + '"', open_paren)
            j = n if j < 0 else j + len(delim) + 2
            out.append('""' + "\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out).split("\n")


def top_folders(root):
    """The top-level folders of the layers (cmake/layers.txt), in its order."""
    tops = []
    for line in open(os.path.join(root, "cmake", "layers.txt"), encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if line:
            for folder in line.split(":")[1].split():
                top = folder.split("/")[0]
                if top not in tops:
                    tops.append(top)
    return tops


def sources(root):
    for top in top_folders(root):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith((".cpp", ".h")) and not any(t in name for t in THIRD_PARTY):
                    path = os.path.join(folder, name)
                    yield os.path.relpath(path, root).replace(os.sep, "/"), path


def check(root):
    """The faults found, as (path, line, rule, code) in file order."""
    faults = []
    for rel, path in sources(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = code_lines(f.read())
        aside = bool(ASIDE.search(rel))
        family = rel.startswith(FAMILY_FOLDERS) or rel == PROCESSOR_LOOKUP
        tries = 0
        allowed_tries = EXCEPTION_SITES.get(rel, (0, ""))[0]
        for number, line in enumerate(lines, 1):
            code = line.strip()
            for m in EXCEPTION.finditer(line):
                if m.group(1) == "try":
                    tries += 1
                if tries > allowed_tries or (m.group(1) == "throw" or allowed_tries == 0):
                    faults.append((rel, number, "exception", code))
                    break
            if not aside and not family and FAMILY_BRANCH.search(ARCH_NAMED.sub("", line)):
                faults.append((rel, number, "family-branch", code))
            if not aside and rel not in OUTPUT_SITES and DIRECT_OUTPUT.search(line):
                faults.append((rel, number, "direct-output", code))
            if not aside and rel not in PROCESS_TEXT_SITES and (PROCESS_TEXT.search(line) or
                                                                 FUNCTION_STATIC_TEXT.search(line)):
                faults.append((rel, number, "process-text", code))
    return faults


def main():
    root = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.dirname(
        os.path.dirname(os.path.abspath(__file__)))
    faults = check(root)
    for rel, number, rule, code in faults:
        print(f"{rel}:{number}: {rule}: {code}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
