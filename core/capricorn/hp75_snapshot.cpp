// The HP-75 display as the window and the automation see it: the display
// controller's characters with the cursor and status that the firmware keeps
// in RAM.
#include <cstdio>
#include <cstring>

#include "core/capricorn/capricorn.h"
#include "core/capricorn/hp75_display_poll.h"
#include "core/capricorn/hp75_machine.h"
#include "core/sim/sim.h"

namespace {

// Combines the 32 characters in m->lcd with the cursor, window and status bytes in RAM, and
// reports when the result changes. hp75_snapshot does the reading; capricorn_read_display puts the
// cases of no machine, a failed start and deep sleep in front of it. Both the plain text reader
// and the poll go through that wrapper. The poll keeps a packed copy in m->display_cache and sends
// the display only when a new one differs.
enum : uint16_t {
  RAM_LINE = 0x82E6,
  RAM_WINDOW = 0x82E4,
  RAM_CURSOR = 0x82E2,
  RAM_CURSOR_ON = 0x82DC,
  RAM_CURSOR_SHAPE = 0x82DB,
  RAM_STATUS = 0x834B
};

void blank(hp75_display_t* out) {
  memset(out, 0, sizeof *out);
  memset(out->text, ' ', 32);
  out->cursor = -1;
}

}  // namespace

void hp75_snapshot(const hp75_machine_t* m, hp75_display_t* out) {
  memset(out, 0, sizeof *out);
  for (int i = 0; i < 96; i++) out->line[i] = hp75_byte(m, (uint16_t)(RAM_LINE + i));
  // The subtraction wraps in 16 bits, so a pointer below the line becomes a large number and is
  // taken as 0, like one past 64. At 64 the 32 shown characters end exactly at the line's 96.
  uint16_t start = (uint16_t)(hp75_word(m, RAM_WINDOW) - RAM_LINE);
  out->window_start = start > 64 ? 0 : start;
  memcpy(out->text, m->lcd, 32);
  out->cursor = -1;
  if (hp75_byte(m, RAM_CURSOR_ON)) {
    out->cursor_shape = hp75_byte(m, RAM_CURSOR_SHAPE) ? 1 : 0;
    // A cursor pointer of 82F0 gives position 10; with the window at 4 that is column 6. A cursor
    // outside the window stays -1.
    int column = (int)(uint16_t)(hp75_word(m, RAM_CURSOR) - RAM_LINE) - (int)out->window_start;
    if (column >= 0 && column <= 31) out->cursor = column;
  }
  out->status = hp75_byte(m, RAM_STATUS);
  out->annunciators = out->status & 0x0F;  // BATT, ERROR, PRGM, APPT
  out->awake = !m->deep_sleep && !m->light_sleep;
}

bool capricorn_read_display(sim_t* sim, hp75_display_t* out) {
  blank(out);
  hp75_machine_t* m = capricorn_machine(sim);
  if (!m) return false;
  if (!m->up) {
    char text[40];
    // Pads or cuts the failure text to exactly 32 characters, so the copy never takes in the
    // terminator.
    snprintf(text, sizeof text, "%-32.32s", m->failure);
    memcpy(out->text, text, 32);
    return false;
  }
  if (m->deep_sleep) return true;
  hp75_snapshot(m, out);
  return true;
}

void capricorn_display_text(sim_t* sim, char* text, size_t cap) {
  if (!cap) return;
  hp75_display_t d;
  capricorn_read_display(sim, &d);
  int n = 32;
  while (n > 0 && d.text[n - 1] == ' ') n--;
  snprintf(text, cap, "%.*s", n, (const char*)d.text);
}

void hp75_display_poll(sim_t* sim, hp75_machine_t* m) {
  if (m->poll_countdown > 0) {
    m->poll_countdown--;
    return;
  }
  // The countdown stays at 0 during single steps, so the comparison waits for the first call after
  // them.
  if (m->step_countdown > 0) return;
  m->poll_countdown = HP75_POLL_CALLS;
  hp75_display_t d;
  capricorn_read_display(sim, &d);
  uint8_t now[sizeof m->display_cache];
  memcpy(now, d.text, 33);
  memcpy(now + 33, &d.cursor, 4);
  memcpy(now + 37, &d.cursor_shape, 4);
  now[41] = d.status;
  now[42] = now[43] = now[44] = 0;
  if (!memcmp(now, m->display_cache, sizeof now)) return;
  memcpy(m->display_cache, now, sizeof now);
  sim->display_changed = 1;
  m->display_changes++;
  sim->display_words[0] = m->display_changes;
  sim_send_display(sim);
}
