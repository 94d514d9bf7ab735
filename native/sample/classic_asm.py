"""Assembler for Classic-family microcode in the vantrel mnemonics.

One instruction per line ("a + c -> c[w]", "load constant 5", "jsb sub",
"if no carry go to loop"); "name:" defines a label before an instruction;
".org N" sets the 12-bit ROM address (group, rom, pc) of what follows;
".word N" emits a raw word; ";" starts a comment. Numbers use C notation, so
a leading 0 means octal; jump targets are 8-bit addresses within the ROM.
The syntax and encodings are those of core/classic/testsupport/classic_asm.cpp, which
the native tests use to check this script's output.
"""

import re

ARITH = [
    "if b = 0", "0 -> b", "if a >= c", "if c >= 1", "b -> c", "0 - c -> c",
    "0 -> c", "0 - c - 1 -> c", "shift left a", "a -> b", "a - c -> c", "c - 1 -> c",
    "c -> a", "if c = 0", "a + c -> c", "c + 1 -> c", "if a >= b", "b exchange c",
    "shift right c", "if a >= 1", "shift right b", "c + c -> c", "shift right a", "0 -> a",
    "a - b -> a", "a exchange b", "a - c -> a", "a - 1 -> a", "a + b -> a", "a exchange c",
    "a + c -> a", "a + 1 -> a",
]
FIELDS = ["p", "m", "x", "w", "wp", "ms", "xs", "s"]

# Type-00 instructions without an operand.
FIXED = {
    "nop": 0o0000, "rom address -> buffer": 0o1000, "p - 1 -> p": 0o0034, "p + 1 -> p": 0o0074,
    "clear status": 0o0064, "return": 0o0060, "keys -> rom address": 0o0320,
    "display toggle": 0o0050, "display off": 0o1050, "c exchange m": 0o0250, "m -> c": 0o1250,
    "c -> stack": 0o0450, "stack -> a": 0o0650, "down rotate": 0o1450, "clear registers": 0o1650,
    "c -> data address": 0o1160, "c -> data": 0o1360, "data -> c": 0o1350,
    "buffer -> rom address": 0o0100, "end -> a": 0o0170, "memory insert": 0o0200,
    "mark and search": 0o0400, "memory delete": 0o0600, "search for label": 0o1200,
    "pointer advance": 0o1400, "memory initialize": 0o1600,
}

# Type-00 instructions with a number: (prefix, suffix, largest, encoder).
OPERAND = [
    ("1 -> s", "", 15, lambda n: (n << 6) | 0o04),
    ("0 -> s", "", 15, lambda n: (n << 6) | 0o44),
    ("if s", " = 0", 15, lambda n: (n << 6) | 0o24),
    ("", " -> p", 15, lambda n: (n << 6) | 0o14),
    ("if p # ", "", 15, lambda n: (n << 6) | 0o54),
    ("load constant ", "", 9, lambda n: (n << 6) | 0o30),
    ("select rom ", "", 7, lambda m: (2 * m << 6) | 0o20),
    ("delayed rom ", "", 7, lambda m: ((2 * m + 1) << 6) | 0o64),
    ("delayed group ", "", 1, lambda g: 0o1264 if g else 0o1064),
    ("1 -> f ", "", 7, lambda n: (n << 7) | 0o40),
    ("fs?c ", "", 7, lambda n: (n << 7) | 0o140),
]

JUMPS = [("if no carry go to ", 3), ("go to ", 3), ("jsb ", 1)]


class AsmError(Exception):
    pass


def parse_number(text):
    """A C-notation integer (decimal, 0x hexadecimal, leading-0 octal), or None."""
    if re.fullmatch(r"[+-]?0[xX][0-9a-fA-F]+", text):
        return int(text, 16)
    if re.fullmatch(r"[+-]?0[0-7]*", text):
        return int(text, 8)
    if re.fullmatch(r"[+-]?[1-9][0-9]*", text):
        return int(text, 10)
    return None


def encode_plain(text):
    if text in FIXED:
        return FIXED[text]
    open_, close = text.find("["), text.find("]")
    if open_ >= 0 and close > open_:
        joined = text[:open_] + text[close + 1:]
        field = text[open_ + 1:close]
        if joined in ARITH and field in FIELDS:
            return (ARITH.index(joined) << 5) | (FIELDS.index(field) << 2) | 2
    for prefix, suffix, largest, encode in OPERAND:
        if len(text) <= len(prefix) + len(suffix) or not text.startswith(prefix):
            continue
        if suffix and not text.endswith(suffix):
            continue
        n = parse_number(text[len(prefix):len(text) - len(suffix)])
        if n is None or n < 0 or n > largest:
            continue
        return encode(n)
    return None


def assemble(source):
    """The (address, word) pairs of the source in source order, and the labels."""
    words, labels, pending = [], {}, []
    address = 0
    for line_no, line in enumerate(source.split("\n"), 1):
        line = line.split(";", 1)[0].strip()
        colon = line.find(":")
        space = line.find(" ")
        if colon > 0 and (space < 0 or space > colon):
            labels[line[:colon]] = address
            line = line[colon + 1:].strip()
        if not line:
            continue
        if line.startswith(".org "):
            value = parse_number(line[5:].strip())
            if value is None or not 0 <= value <= 0o7777:
                raise AsmError("line %d: bad .org" % line_no)
            address = value
            continue
        if line.startswith(".word "):
            value = parse_number(line[6:].strip())
            if value is None or not 0 <= value <= 0o1777:
                raise AsmError("line %d: bad .word" % line_no)
            words.append((address, value))
            address = (address + 1) & 0o7777
            continue
        word = None
        for prefix, kind in JUMPS:
            if not line.startswith(prefix):
                continue
            target = line[len(prefix):].strip()
            value = parse_number(target)
            if value is None:
                pending.append((len(words), target, line_no))
                value = 0
            if not 0 <= value <= 255:
                raise AsmError("line %d: jump target out of range" % line_no)
            word = (value << 2) | kind
            break
        if word is None:
            word = encode_plain(line)
        if word is None:
            raise AsmError("line %d: unknown instruction '%s'" % (line_no, line))
        words.append((address, word))
        address = (address + 1) & 0o7777
    for index, label, line_no in pending:
        if label not in labels:
            raise AsmError("line %d: unknown label '%s'" % (line_no, label))
        a, w = words[index]
        words[index] = (a, w | ((labels[label] & 0xFF) << 2))
    return words, labels
