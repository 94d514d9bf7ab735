// The HP-75's table of machine services: its window data and clock, its LCD
// and Large Screen, and its typewriter keyboard.
#include <cstddef>
#include <cstdint>

#include "core/capricorn/capricorn.h"
#include "core/capricorn/hp75_machine.h"
#include "hp75/hp75_keys.h"
#include "hp75/hp75_services.h"
#include "instance/calc.h"
#include "instance/hp75_pc_keys.h"
#include "instance/machine_services.h"
#include "programs/keymap/hp75_keys.h"

namespace {

// Longest time the clock moves on in one go (a larger figure is no real
// pause but a broken clock reading).
constexpr double CLOCK_ADVANCE_MAX = 1e9;

void start(calc_t* calc) { calc->hp75_data = *hp75_initial_data(); }

void rebuilt(calc_t* calc) { capricorn_arm_clock_prompt(calc->sim); }

// The cursor blinks: a shown cursor repaints at each phase change.
void tick(calc_t* calc, double seconds) {
  uint8_t phase = hp75_blink_phase();
  if (phase != calc->hp75_blink_phase) {
    calc->hp75_blink_phase = phase;
    hp75_display_t display;
    capricorn_read_display(calc->sim, &display);
    if (display.cursor >= 0 || hp75_video_cursor_shown(calc)) calc->repaint = 1;
  }
  hp75_auto_setup_step(calc, seconds);
}

void ran(calc_t* calc) { hp75_auto_setup_step(calc, 0); }

void advance_clock(sim_t* sim, double seconds) {
  if (seconds < CLOCK_ADVANCE_MAX) capricorn_advance_clock(sim, seconds);
}

void sync_clock(calc_t* calc) {
  if (!hp75_clock_prompt_shown(calc) && hp75_host_clock_allowed()) capricorn_clock_from_host(calc->sim);
}

// The 32 shown characters without trailing blanks; '?' for a character
// outside printable ASCII.
const char* display_text(const calc_t* calc, char* text, size_t size) {
  hp75_display_t snapshot{};
  capricorn_read_display(calc->sim, &snapshot);
  size_t n = 0;
  for (int i = 0; i < 32 && n + 1 < size; i++) {
    uint8_t c = snapshot.text[i] & 0x7F;
    text[n++] = (c >= ' ' && c <= '~') ? (char)c : '?';
  }
  while (n > 0 && text[n - 1] == ' ') n--;
  text[n] = 0;
  return text;
}

bool key_shown_held(calc_t* calc, int32_t code) {
  return capricorn_modifier_active(calc->sim, code) || hp75_pc_key_held(calc, code);
}

void clear_keys(calc_t* calc) {
  capricorn_set_modifiers(calc->sim, false, false);
  capricorn_clear_latches(calc->sim);
}

const machine_services_t hp75_services = {
    .beeper = true,
    .typewriter_keyboard = true,
    .start = start,
    .rebuilt = rebuilt,
    .skin_changed = hp75_reset_large_screen,
    .tick = tick,
    .ran = ran,
    .advance_clock = advance_clock,
    .clocks_scaled = capricorn_set_host_timed,
    .sync_clock = sync_clock,
    .display = MACHINE_DISPLAY_HP75,
    .display_text = display_text,
    .key_shown_held = key_shown_held,
    .clear_keys = clear_keys,
    .has_pc_key = hp75_has_pc_key,
    .pc_key_event = hp75_pc_key_event,
    .pc_keys_for = hp75_pc_keys_for,
    .mapping_text = hp75_mapping_text,
    .keyboard_help = hp75_keyboard_help,
    .hp75_machine = capricorn_machine,
};

}  // namespace

const machine_services_t* hp75_machine_services() { return &hp75_services; }
