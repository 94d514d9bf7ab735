/*
 * Turns the LCD words and the decoded value of X into a dot picture and asks for a repaint only
 * when that picture changes. The decoded value is cached with the simulator's cycle count and
 * decoded again only while the calculator sleeps, so a running program leaves the last value
 * standing. The cache and the last picture both live in the window's dm_cache_t.
 */
#include "instance/frame/dm_update.h"

#include <cstring>

#include "core/chips/chip.h"
#include "core/sim/sim.h"
#include "debugger/voyager_display.h"
#include "instance/calc.h"
#include "render/dm/dm_display.h"
#include "render/dm/dm_lcd.h"
#include "render/dm/dm_picture.h"

static_assert(sizeof(voyager_display_t) <= sizeof(dm_cache_t::decoded), "the decoded state fits the cache");

namespace {

// Returns a copy, so the base that dm_value_line puts in from the LCD never reaches the cache.
voyager_display_t decoded_state(const dm_cache_t* dm) {
  voyager_display_t vd;
  memcpy(&vd, dm->decoded, sizeof vd);
  return vd;
}

// The value line and the facts of the display; false when the value cannot
// be decoded.
bool dm_value_line(calc_t* calc, const uint32_t* words, dm_line_t* line, dm_facts_t* facts) {
  // The outputs get their empty values before any return, because dm_update uses them without
  // looking at the result.
  dm_line_clear(line);
  *facts = {0, false, false, -1};
  dm_cache_t* dm = calc->render.dm;
  if (!dm || !calc->sim) return false;
  if (dm_cache_stale(calc)) {
    voyager_display_t vd{};
    int x_register = 0;
    // The count is stored even when decoding fails; dm_cache_stale then still reports stale
    // through the valid flag, and the next sleeping call tries again.
    dm->cycles = sim_get_cycle_count(calc->sim);
    dm->valid = voyager_decode_display(calc->sim, &vd, dm->x, &x_register);
    memcpy(dm->decoded, &vd, sizeof vd);
  }
  if (!dm->valid) return false;
  voyager_display_t vd = decoded_state(dm);
  facts->model = vd.model + 1;
  facts->integer_display = vd.model == VOYAGER_16C && vd.integer_mode && vd.base >= 0;
  facts->status = vd.status0 != 0;
  facts->base = vd.base;
  // In integer display without a status, the base shown on the LCD replaces the decoded one; a
  // negative index leaves the decoded base.
  if (facts->integer_display && !facts->status) {
    const int32_t base = dm_base_index(words[10] & 0x7F);
    if (base >= 0) vd.base = facts->base = base;
  }
  voyager_display_digits(&vd, dm->x, line);
  return true;
}

}  // namespace

bool dm_cache_stale(const calc_t* calc) {
  if (!calc || !calc->render.dm || !calc->sim) return false;
  const dm_cache_t* dm = calc->render.dm;
  if (dm->valid && dm->cycles == sim_get_cycle_count(calc->sim)) return false;
  uint64_t awake = 1;
  // If the register cannot be read, the cache counts as current and no decoding is tried.
  if (!cpu_get_nut_register(calc->sim, "awake", &awake)) return false;
  return awake == 0;
}

bool dm_display_shown(const calc_t* calc) {
  for (int i = 0; i < DM_LCD_WORDS; i++)
    if (calc->display_words[i]) return true;
  return false;
}

bool dm_update(calc_t* calc) {
  if (!calc || !calc->render.dm) return false;
  dm_cache_t* dm = calc->render.dm;
  uint32_t words[DM_LCD_WORDS];
  for (int i = 0; i < DM_LCD_WORDS; i++) words[i] = uint32_t(calc->display_words[i]);
  // A dark display keeps this zeroed picture, so switching off also shows up as a change in the
  // byte comparison below.
  dm_picture_t picture{};
  if (dm_display_shown(calc)) {
    dm_line_t value;
    dm_facts_t facts;
    dm_value_line(calc, words, &value, &facts);
    dm_picture_from_lcd(words, &facts, &value, &picture);
  }
  if (memcmp(&picture, &dm->picture, sizeof picture) == 0) return false;
  dm->picture = picture;
  calc->repaint = 1;
  return true;
}
