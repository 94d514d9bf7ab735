// The calculator's display read back as text from the display words the
// instance holds.
#include "instance/calc_display.h"

#include "core/calcdef/calcdef.h"
#include "core/nut/display_text.h"
#include "core/sim/sim.h"
#include "hp75/hp75_services.h"
#include "instance/calc.h"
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
