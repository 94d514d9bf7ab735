"""Writes the sample calculator's definition (.vcd): its firmware assembled
from sample.asm into loc elements, the display's character generator, and
the keyboard and power switch wiring.

usage: make_definition.py SAMPLE.ASM OUTPUT.VCD
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import classic_asm  # noqa: E402
import sample_layout as L  # noqa: E402


def definition(source):
    words, labels = classic_asm.assemble(source)
    out = []
    out.append('<?xml version="1.0" encoding="UTF-8"?>')
    out.append("<!-- Generated from native/sample/sample.asm by make_definition.py; do not edit. -->")
    out.append('<calcdef version="1.0" arch="classic" platform="classic" model="%s"'
               ' copyright="Vantrel+ sample firmware" license="same as Vantrel+">' % L.MODEL)
    out.append('  <chip id="ctc" type="classic_ctc">')
    out.append('    <inst_clock freq="%d"/>' % L.CLOCK_HZ)
    out.append('    <memory addr_space="inst" banks="0" base_addr="0" size="4096">')
    for address, word in sorted(words):
        out.append('      <loc addr="0%04o" data="0%04o"/>' % (address, word))
    out.append("    </memory>")
    out.append('    <memory addr_space="data" banks="0" base_addr="0" size="10"/>')
    out.append("  </chip>")
    out.append('  <chip id="anode_driver" type="classic_anode_driver">')
    out.append('    <chargen type="segment" count="8">')
    for ch, segments in L.CHARACTERS.items():
        pattern = "".join(s if s in segments else "." for s in "abcdefgh")
        out.append("      <char id=\"'%s'\">%s</char>" % (ch, pattern))
    out.append("    </chargen>")
    out.append("  </chip>")
    out.append("  <keyboard>")
    for code, legend, label, _column, _row, _function in L.KEYS:
        if label not in labels:
            raise SystemExit("make_definition: sample.asm has no label %s" % label)
        out.append('    <key user_keycode="%d" hw_keycode="0%03o"/>  <!-- %s -->' % (code, labels[label], legend))
    out.append('    <switch number="0">')
    for position, off in ((0, 1), (1, 0)):
        out.append('      <switch_pos position="%d">' % position)
        out.append('        <flag chip_id="ctc" number="power_off" value="%d"/>' % off)
        out.append("      </switch_pos>")
    out.append("    </switch>")
    out.append("  </keyboard>")
    out.append("</calcdef>")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        source = f.read()
    try:
        text = definition(source)
    except classic_asm.AsmError as e:
        raise SystemExit("%s: %s" % (sys.argv[1], e))
    with open(sys.argv[2], "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
