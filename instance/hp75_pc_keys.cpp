/*
 * Turns PC key events into HP-75 input and remembers which face keys to draw as held. Modifier
 * keys set the machine's SHIFT and CTL for as long as they are down, while other keys queue one
 * character on the press and nothing on release. Both kinds share the table calc->hp75_held, whose
 * rows are found by the event's id, so a release must carry the id of its press.
 */
#include "instance/hp75_pc_keys.h"

#include "core/capricorn/capricorn.h"
#include "hp75/hp75_keys.h"
#include "instance/calc.h"
#include "programs/keymap/hp75_keys.h"
#include "programs/keymap/keymap.h"

namespace {

// The face's other SHIFT key, shown down with the first for the PC's Shift.
enum { FACE_SECOND_SHIFT = 131 };

bool has_row(const calc_t* calc, int32_t id) {
  for (int i = 0; i < calc->hp75_held_count; i++)
    if (calc->hp75_held[i].id == id) return true;
  return false;
}

// When the table is full the row is dropped silently; for a typed key that costs only the drawn
// key, as its character is already queued.
void append_row(calc_t* calc, int32_t id, int32_t key, int32_t second, bool modifier) {
  if (calc->hp75_held_count >= CALC_HP75_HELD_MAX) return;
  calc->hp75_held[calc->hp75_held_count++] = {id, key, second, (uint8_t)(modifier ? 1 : 0)};
}

// The machine's SHIFT and CTL follow the modifier rows.
void sync_modifiers(calc_t* calc) {
  // Worked out afresh from all the rows, so with two Shift keys down, releasing one keeps SHIFT
  // on.
  bool shift = false, ctl = false;
  for (int i = 0; i < calc->hp75_held_count; i++) {
    const hp75_held_key_t* row = &calc->hp75_held[i];
    if (!row->modifier) continue;
    shift = shift || row->key == HP75_FACE_SHIFT;
    ctl = ctl || row->key == HP75_FACE_CTL;
  }
  capricorn_set_modifiers(calc->sim, shift, ctl);
}

void drop_rows(calc_t* calc, int32_t id) {
  int kept = 0;
  bool modifier = false;
  for (int i = 0; i < calc->hp75_held_count; i++) {
    if (calc->hp75_held[i].id == id)
      modifier = modifier || calc->hp75_held[i].modifier;
    else
      calc->hp75_held[kept++] = calc->hp75_held[i];
  }
  // The count must be set before sync_modifiers, which walks the table and would otherwise still
  // see stale rows at its end.
  calc->hp75_held_count = kept;
  if (modifier) sync_modifiers(calc);
}

void modifier_key(calc_t* calc, int32_t id, int32_t pc_code, bool down) {
  if (!down) {
    drop_rows(calc, id);
    return;
  }
  // A repeated press of a held key stops here, so LOCK is not pressed again by key repeat.
  if (has_row(calc, id) || calc->hp75_held_count >= CALC_HP75_HELD_MAX) return;
  const bool caps_on = pc_code == PC_KEY_CAPS_ON;
  const int32_t key = pc_code == PC_KEY_SHIFT  ? HP75_FACE_SHIFT
                      : pc_code == PC_KEY_CTRL ? HP75_FACE_CTL
                                               : HP75_KEY_LOCK;
  // The second key is for drawing only: sync_modifiers looks at `key`, so the SHIFT shown with
  // caps on does not switch on the machine's SHIFT.
  const int32_t second = pc_code == PC_KEY_SHIFT ? FACE_SECOND_SHIFT : caps_on ? HP75_FACE_SHIFT : -1;
  append_row(calc, id, key, second, true);
  if (key == HP75_KEY_LOCK) capricorn_press_key(calc->sim, HP75_KEY_LOCK, caps_on, false);
  sync_modifiers(calc);
}

bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void typed_key(calc_t* calc, int32_t id, int32_t pc_code, bool down) {
  if (!down) {
    drop_rows(calc, id);
    return;
  }
  const int c = hp75_pc_key_char(pc_code);
  if (c != 0) {
    capricorn_disarm_clock_prompt(calc->sim);
    capricorn_queue_key(calc->sim, c);
  }
  // Key repeat sends further presses with the same id; each queues its character again, and
  // dropping the old row first keeps one row per id.
  drop_rows(calc, id);
  const uint16_t k = c ? hp75_char_key(c) : 0;
  if (k == 0) return;
  // The low 7 bits of the entry are the face key and bits 8 and 9 its shift: 0x141 gives key 0x41,
  // or 65, and shift 1. Letters are drawn without a second key whatever their shift.
  const int shift = k >> 8 & 3;
  const int32_t second = is_letter(c)                 ? -1
                         : shift == HP75_SHIFT_SHIFT ? HP75_FACE_SHIFT
                         : shift == HP75_SHIFT_CTL   ? HP75_FACE_CTL
                                                     : -1;
  append_row(calc, id, k & 0x7F, second, false);
}

// The face key a PC key shows: the modifier keys, else the key that types
// its character; -1 for none.
int32_t face_key_of(int32_t pc_code) {
  if (pc_code == PC_KEY_SHIFT) return HP75_FACE_SHIFT;
  if (pc_code == PC_KEY_CTRL) return HP75_FACE_CTL;
  if (pc_code == PC_KEY_CAPS_ON || pc_code == PC_KEY_CAPS_OFF) return HP75_KEY_LOCK;
  const uint16_t key = hp75_char_key(hp75_pc_key_char(pc_code));
  return key ? (key & 0x7F) : -1;
}

// True for CTL as well as SHIFT, since either makes the two bits nonzero.
bool needs_shift(int32_t pc_code) { return (hp75_char_key(hp75_pc_key_char(pc_code)) >> 8 & 3) != 0; }

}  // namespace

void hp75_pc_key_event(calc_t* calc, int32_t id, int32_t pc_code, bool down) {
  // Relies on the modifier codes being consecutive, from PC_KEY_SHIFT to PC_KEY_CAPS_OFF;
  // hp75_has_pc_key makes the same test.
  if (pc_code >= PC_KEY_SHIFT && pc_code <= PC_KEY_CAPS_OFF)
    modifier_key(calc, id, pc_code, down);
  else
    typed_key(calc, id, pc_code, down);
  calc->repaint = 1;
}

// Empties the table without touching the machine's SHIFT and CTL.
void hp75_pc_keys_clear(calc_t* calc) {
  if (calc->hp75_held_count) {
    calc->hp75_held_count = 0;
    calc->repaint = 1;
  }
}

bool hp75_has_pc_key(int32_t pc_code) {
  if (pc_code >= PC_KEY_SHIFT && pc_code <= PC_KEY_CAPS_OFF) return true;
  return hp75_pc_key_char(pc_code) != 0;
}

int hp75_pc_keys_for(int32_t code, int32_t* out, int capacity) {
  int n = 0;
  // Adds a PC key if it shows the wanted face key, is not listed yet and there is room.
  auto offer = [&](int32_t pc) {
    if (n >= capacity || face_key_of(pc) != code) return;
    for (int i = 0; i < n; i++)
      if (out[i] == pc) return;
    out[n++] = pc;
  };
  offer(PC_KEY_SHIFT);
  offer(PC_KEY_CTRL);
  offer(PC_KEY_CAPS_ON);
  // Keys typed without a shift come in the first pass and shifted ones in the second, so a small
  // `capacity` is filled with the simpler keys first.
  for (int pass = 0; pass < 2; pass++) {
    for (int32_t key : hp75_help_order)
      if (needs_shift(key) == (pass == 1)) offer(key);
    for (int32_t ch = 32; ch <= 126; ch++)
      if (needs_shift(ch) == (pass == 1)) offer(ch);
  }
  return n;
}

// Either key of a row counts, so the PC's Shift shows both SHIFT keys of the face as held.
bool hp75_pc_key_held(const calc_t* calc, int32_t code) {
  for (int i = 0; i < calc->hp75_held_count; i++)
    if (calc->hp75_held[i].key == code || calc->hp75_held[i].second == code) return true;
  return false;
}
