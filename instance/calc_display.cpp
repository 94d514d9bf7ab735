// The calculator's display read back as text from the display words the
// instance holds.
#include "instance/calc_display.h"

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/nut/display_text.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"
#include "debugger/mem41_reads.h"
#include "hp75/hp75_services.h"
#include "instance/calc.h"
#include "programs/number_parse.h"
#include "skins/kml_skin.h"

namespace {

const char* hp75_text(const calc_t* calc, char* text, size_t size) {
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

// The number of display positions: the skin's digit count, else the words
// the simulator hands over; at most the 15 words an instance keeps.
int position_count(const calc_t* calc) {
  int count = calc->skin ? calc->skin->digit_count : 0;
  if (count <= 0) count = (int)calc->sim->display_word_count;
  if (count < 0) count = 0;
  if (count > SIM_DISPLAY_WORDS) count = SIM_DISPLAY_WORDS;
  return count;
}

enum { HP41_RADIX_FLAG = 28, ALPHA_ANNUNCIATOR = 1 };

// The HP-41: flag 28 set shows '.', clear ','; the display chip's first
// annunciator is ALPHA.
bool hp41_radix_state(const calc_t* calc, char* radix, uint8_t* alpha) {
  debug_target_t target;
  target.sim = calc->sim;
  uint8_t point = 0;
  if (mem41_read_flag(&target, HP41_RADIX_FLAG, &point) != MEM41_OK) return false;
  chip_t* lcd = sim_find_chip(calc->sim, "Coconut LCD");
  if (!lcd) lcd = chip_lookup_kind(calc->sim, CHIP_KIND_COCONUT_LCD);
  const int ann = lcd ? sim_find_chip_register(calc->sim, lcd, "ann") : -1;
  uint64_t value = 0;
  if (ann < 0 || !sim_read_register(calc->sim, lcd, ann, 0, &value)) return false;
  *radix = point ? '.' : ',';
  *alpha = (value & ALPHA_ANNUNCIATOR) ? 1 : 0;
  return true;
}

}  // namespace

const char* calc_display_text(const calc_t* calc) {
  static thread_local char text[DISPLAY_TEXT_MAX + 1];
  if (!calc || !calc->sim) return nullptr;
  if (is_hp75(calc)) return hp75_text(calc, text, sizeof text);
  const uint64_t* chargen = nullptr;
  if (calc->sim->calcdef) {
    chargen = calcdef_get_chargen(calc->sim->calcdef, "anode_driver");
    if (!chargen) chargen = calcdef_get_chargen(calc->sim->calcdef, "coconut_lcd_0");
  }
  display_text_decode(calc->sim->platform, chargen, position_count(calc), calc->display_words, text, sizeof text);
  return text;
}

bool display_is_blank(const calc_t* calc) { return display_text_is_blank(calc_display_text(calc)); }

char display_radix_of_text(const char* text) {
  char number[NUMBER_PARSE_TEXT_MAX + 1];
  const bool point = number_parse(text, '.', true, number, sizeof number);
  const bool comma = number_parse(text, ',', true, number, sizeof number);
  return point == comma ? 0 : point ? '.' : ',';
}

bool display_radix_state(const calc_t* calc, char* radix, uint8_t* alpha) {
  if (!calc || !calc->sim || !calc->sim->calcdef || !radix || !alpha) return false;
  *radix = '.';
  *alpha = 0;
  if (calc->sim->platform == PLATFORM_COCONUT) return hp41_radix_state(calc, radix, alpha);
  *radix = display_radix_of_text(calc_display_text(calc));
  return true;
}
