// A classic simulator with slide switches for the switch and hit tests.
#pragma once
#include <string>

#include "core/calcdef/calcdef.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "core/calcdef/testsupport/vcd_builder.h"

// A classic calculator whose switch 0 sets power_off (ext_flag 2) at
// position 0, clears it together with setting f1 at position 1, and clears it
// together with clearing f1 at position 2.
inline const char* switch_xml =
    "<keyboard><switch number=\"0\">"
    "<switch_pos position=\"0\"><flag number=\"power_off\" value=\"1\"/></switch_pos>"
    "<switch_pos position=\"1\"><flag number=\"power_off\" value=\"0\"/><flag number=\"f1\" value=\"1\"/></switch_pos>"
    "<switch_pos position=\"2\"><flag number=\"power_off\" value=\"0\"/><flag number=\"f1\" value=\"0\"/></switch_pos>"
    "</switch>"
    "<switch number=\"1\"><switch_pos position=\"0\"><flag number=\"f2\" value=\"1\"/></switch_pos>"
    "<switch_pos position=\"1\"><flag number=\"f2\" value=\"0\"/></switch_pos></switch>"
    "</keyboard>";

inline sim_t* classic_with_switches() {
  vcd_builder_t b;
  vcd_begin(&b, "classic", "classic", "35", 196000.0);
  vcd_chip(&b, "classic_ctc", "ctc");
  const uint16_t words[4] = {0, 0, 0, 0};
  vcd_rom(&b, 0, 256, words, 4);
  vcd_ram(&b, 0, 10);
  vcd_xml(&b, switch_xml);
  std::string def = vcd_text(&b);
  return sim_init_memory("switch-test.vcd", def.data(), def.size(), nullptr, nullptr);
}

