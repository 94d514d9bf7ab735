// The HP-01 display: nine seven-segment positions showing dsp, blanked
// after a few seconds without a key unless the firmware shows the running
// stopwatch.
#include "core/cricket/cricket_state.h"
#include "core/sim/sim_display_change.h"

namespace {

// Segments of a digit value (bit 0 segment a .. bit 6 segment g); 10, 11, 12
// and 14 are the watch's marks, 13 and 15 blank.
// Row 0 is the unlit display.
const uint64_t digit_segments[2][16] = {
    {},
    {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F, 0x4000, 0x40, 0x14000, 0, 0x4040, 0}};

}  // namespace

void cricket_display_show(sim_t* sim, cricket_state_t* st, bool lit) {
  st->dsp_dirty = 0;
  st->lit_shown = (int8_t)lit;
  // Unlit, every word is 0: the table's first row.
  const uint64_t* segments = digit_segments[lit ? 1 : 0];
  // The words made in place, each compared with the one it replaces.
  uint64_t* words = sim->display_words;
  uint64_t changed = 0;
#pragma GCC unroll 9
  for (int i = 0; i < CRICKET_POSITIONS; i++) {
    const uint64_t w = segments[st->dsp[CRICKET_DIGITS - 1 - i] & 15];
    changed |= w ^ words[i];
    words[i] = w;
  }
  if (!changed) return;
  // Every change is handed over: the words differ from the last hand-off's.
  sim->display_changed = st->display_handed ? SIM_DISPLAY_NEW : SIM_DISPLAY_UNKNOWN;
  st->display_handed = 1;
  sim_send_display(sim);
  sim->display_changed = SIM_DISPLAY_UNKNOWN;
}
