// The calculator's display read back as text from the display words the
// instance holds.
#include "instance/calc_display.h"

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/nut/display_text.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"
#include "debugger/mem41_reads.h"
#include "instance/calc.h"
#include "instance/machine_services.h"
#include "programs/number_parse.h"
#include "skins/kml_skin.h"

namespace {

// The number of display positions: the skin's digit count, else the words
// the simulator hands over; at most the 15 words an instance keeps.
int position_count(const calc_t* calc) {
  int count = calc->skin ? calc->skin->digit_count : 0;
  // A skin without digits falls back to the simulator's count. The clamp below keeps the decoder
  // within display_words: 20 reported words become 15.
  if (count <= 0) count = (int)calc->sim->display_word_count;
  if (count < 0) count = 0;
  if (count > SIM_DISPLAY_WORDS) count = SIM_DISPLAY_WORDS;
  return count;
}

// The first is a flag number, the second a mask for bit 0 of the annunciator register.
enum { HP41_RADIX_FLAG = 28, ALPHA_ANNUNCIATOR = 1 };

// The HP-41: flag 28 set shows '.', clear ','; the display chip's first
// annunciator is ALPHA.
bool hp41_radix_state(const calc_t* calc, char* radix, uint8_t* alpha) {
  // The flag reader expects a debugger target; its simulator is the only field set here.
  debug_target_t target;
  target.sim = calc->sim;
  uint8_t point = 0;
  if (mem41_read_flag(&target, HP41_RADIX_FLAG, &point) != MEM41_OK) return false;
  chip_t* lcd = sim_find_chip(calc->sim, "Coconut LCD");
  if (!lcd) lcd = chip_lookup_kind(calc->sim, CHIP_KIND_COCONUT_LCD);
  const int ann = lcd ? sim_find_chip_register(calc->sim, lcd, "ann") : -1;
  uint64_t value = 0;
  // Both outputs are written only after the flag and the annunciators have been read, so on
  // failure the caller's presets stand.
  if (ann < 0 || !sim_read_register(calc->sim, lcd, ann, 0, &value)) return false;
  *radix = point ? '.' : ',';
  *alpha = (value & ALPHA_ANNUNCIATOR) ? 1 : 0;
  return true;
}

}  // namespace

const char* calc_display_text(const calc_t* calc) {
  // Each thread has one buffer, which the next call on that thread overwrites; copy the text to
  // keep it or to compare two displays.
  static thread_local char text[DISPLAY_TEXT_MAX + 1];
  if (!calc || !calc->sim) return nullptr;
  // A machine with its own display routine bypasses the general decoder altogether.
  if (const auto display_text = calc_machine(calc)->display_text) return display_text(calc, text, sizeof text);
  const uint64_t* chargen = nullptr;
  // Two chip names are tried for the character table. Without a definition, or with neither name
  // found, the decoder gets a null table.
  if (calc->sim->calcdef) {
    chargen = calcdef_get_chargen(calc->sim->calcdef, "anode_driver");
    if (!chargen) chargen = calcdef_get_chargen(calc->sim->calcdef, "coconut_lcd_0");
  }
  display_text_decode(calc->sim->platform, chargen, position_count(calc), calc->display_words, text, sizeof text);
  return text;
}

bool display_is_blank(const calc_t* calc) { return display_text_is_blank(calc_display_text(calc)); }

// Reads the text once with each radix and trusts the answer only when exactly one reading
// succeeds. Text that parses both ways or neither way gives 0, meaning undecided.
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
  // The HP-41 is asked for its flag and annunciator, and that read can fail. Other models are
  // judged from the display text: they return true even when it settles nothing, with *radix at 0
  // and *alpha at 0.
  if (calc->sim->platform == PLATFORM_COCONUT) return hp41_radix_state(calc, radix, alpha);
  *radix = display_radix_of_text(calc_display_text(calc));
  return true;
}
