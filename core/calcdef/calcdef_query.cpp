// Questions the core and the window ask of a loaded definition.
#include <cstring>

#include "core/calcdef/calcdef_record.h"

// Answers from the parsed record without changing it, apart from calcdef_get_key_target, which
// caches the chips it finds. Strings and pattern tables are returned as pointers into the record,
// so they end with calcdef_free. The key and switch queries turn chip ids into created chips,
// which exist only once calcdef_init_memory has run; before that they succeed with a null chip.
uint32_t calcdef_get_arch(const calcdef_t* c) { return c->arch; }
uint32_t calcdef_get_arch_variant(const calcdef_t* c) { return c->arch_variant; }
int32_t calcdef_get_platform(const calcdef_t* c) { return c->platform; }
const char* calcdef_get_model(const calcdef_t* c) { return c->model; }
const char* calcdef_get_board_sha256(const calcdef_t* c) { return c->board_sha256; }
double calcdef_get_clock_frequency(const calcdef_t* c) { return c->clock_frequency; }
bool calcdef_get_as_flags(const calcdef_t* c) { return c->as_flags != 0; }
const char* calcdef_get_copyright(const calcdef_t* c) { return c->copyright; }
const char* calcdef_get_license(const calcdef_t* c) { return c->license; }

uint32_t calcdef_data_size(const calcdef_t* c) {
  uint32_t size = 0;
  for (const calcdef_chip_t* chip = c->chips; chip; chip = chip->next) {
    for (const calcdef_memory_t* m = chip->memories; m; m = m->next) {
      // The result is the highest end address, not a sum: a single memory at base 256 with size 64
      // gives 320, gaps included.
      if (m->space == CALCDEF_SPACE_DATA && m->base_addr + m->size > size) size = m->base_addr + m->size;
    }
  }
  return size;
}

calcdef_chip_t* calcdef_find_chip(const calcdef_t* c, const char* id) {
  for (calcdef_chip_t* chip = c->chips; chip; chip = chip->next) {
    // The match is case-sensitive. The list is newest first, so of two entries with the same id
    // the later one in the definition is found.
    if (chip->id && !strcmp(chip->id, id)) return chip;
  }
  return nullptr;
}

const uint64_t* calcdef_get_chargen(const calcdef_t* c, const char* chip_id) {
  for (const calcdef_chip_t* chip = c->chips; chip; chip = chip->next) {
    if (chip->id && chip->chargen && !strcmp(chip->id, chip_id)) return chip->chargen->patterns;
  }
  return nullptr;
}

int calcdef_get_lcd_segment(const calcdef_t* c, int digit, int segment) {
  if (!c->lcd_map || digit < 0 || digit >= c->lcd_digits || segment < 0 || segment >= c->lcd_segments) return -1;
  // Entries are stored digit by digit: with 17 segments, digit 2 segment 3 is entry 2 * 17 + 3 =
  // 37.
  return c->lcd_map[digit * c->lcd_segments + segment];
}

// The created chip of the chip entry with that id, or none.
static chip_t* created_chip(const calcdef_t* c, const char* id) {
  const calcdef_chip_t* chip = id ? calcdef_find_chip(c, id) : nullptr;
  return chip ? chip->chip : nullptr;
}

bool calcdef_get_key_target(calcdef_t* c, int user_keycode, int* hw_keycode, chip_t** chip1, int* number1,
                            chip_t** chip2, int* number2) {
  if (user_keycode < CALCDEF_USER_KEYCODE_MIN || user_keycode > CALCDEF_USER_KEYCODE_MAX || !c->keys) return false;
  // Shifts the range -99..99 to slots 0..198; keycode 11 is in slot 110.
  calcdef_key_t* key = c->keys[user_keycode - CALCDEF_USER_KEYCODE_MIN];
  if (!key) return false;
  *hw_keycode = key->hw_keycode;
  chip_t** chips[CALCDEF_MAX_RET_LINES] = {chip1, chip2};
  int* numbers[CALCDEF_MAX_RET_LINES] = {number1, number2};
  for (int i = 0; i < CALCDEF_MAX_RET_LINES; i++) {
    *chips[i] = nullptr;
    *numbers[i] = -1;
    // Outputs of a return line the key lacks keep the null chip and -1 set just above.
    if (i >= key->ret_line_count) continue;
    calcdef_ret_line_t* line = &key->ret_lines[i];
    const calcdef_flag_name_t* row = line->flag;
    if (!line->resolved) {
      line->chip = created_chip(c, row->chip_id);
      // Marked resolved only when a chip was found, so a query made before the chips are created
      // does not fix a null for good.
      line->resolved = line->chip != nullptr;
    }
    *chips[i] = line->chip;
    *numbers[i] = row->number;
  }
  return true;
}

bool calcdef_get_switch_target(calcdef_t* c, int sw, int position, int n, chip_t** chip, int* number, int* value) {
  if (!c) return false;
  const calcdef_switch_t* s = c->switches;
  while (s && s->number != sw) s = s->next;
  if (!s) return false;
  const calcdef_switch_pos_t* pos = s->positions;
  while (pos && pos->position != position) pos = pos->next;
  if (!pos) return false;
  const calcdef_flag_t* flag = pos->flags;
  // n counts from 0 in list order, newest flag first, so a caller can step n upwards until the
  // answer is false. A negative n skips this loop and is refused below.
  for (int i = 0; flag && i < n; i++) flag = flag->next;
  if (!flag || n < 0) return false;
  *chip = created_chip(c, flag->chip_id);
  *number = flag->number;
  *value = flag->value;
  return true;
}

// Counts the loc elements written into ROM, not the declared size, which is kept in rom_words.
uint64_t calcdef_rom_word_count(const calcdef_t* calcdef) { return calcdef ? calcdef->rom_locs : 0; }
