// The Nut keyboard: key events of the HP-41 and the Voyager models, the
// keyboard state machine and the clear-key and check-key instructions.
#include "core/chips/chip.h"
#include "core/nut/nut_cpu.h"
#include "core/sim/sim.h"

// Turns key presses and releases into the state that the processor's key instructions read. A
// press marks the key in held_keys and, if accepted, puts its code in key_buf, raises key_down and
// wakes the processor. On the HP-41 a release only clears held_keys, and the clear-key and
// check-key instructions work out the rest. On the other models the release itself moves kb_state
// to released, clear-key then moves it to wait-check, check-key starts the debounce count, and the
// debounce steps end it in idle or pressed.
static bool nut_key_valid(int key) { return key >= 1 && key < NUT_KEYS; }

// Returns the lowest held key code, not the earliest pressed; 0 means none, so code 0 can't be a
// key.
static int nut_first_held_key(const nut_cpu_t* cpu) {
  for (int k = 1; k < NUT_KEYS; k++)
    if (cpu->held_keys[k]) return k;
  return 0;
}

static int nut_held_key_count(const nut_cpu_t* cpu) {
  int count = 0;
  for (int k = 1; k < NUT_KEYS; k++) count += cpu->held_keys[k] != 0;
  return count;
}

static void nut_register_key(sim_t* sim, nut_cpu_t* cpu, int key) {
  cpu->key_buf = (uint8_t)key;
  cpu->key_down = 1;
  // Outside idle the state is left alone: a key arriving during debounce only raises key_down,
  // which nut_kb_debounce_end turns into a pressed state.
  if (cpu->kb_state == NUT_KB_IDLE) cpu->kb_state = NUT_KB_PRESSED;
  cpu->awake = 1;
  chip_event(sim, nullptr, EVENT_WAKE, 0, 0, nullptr);
}

static void nut_hp41_key(sim_t* sim, nut_cpu_t* cpu, int key, bool pressed) {
  if (!pressed) {
    if (key == -1)
      for (int k = 0; k < NUT_KEYS; k++) cpu->held_keys[k] = 0;
    else if (nut_key_valid(key))
      cpu->held_keys[key] = 0;
    return;
  }
  // A repeated press of a held key is dropped, so it can't restart the min_clrkey count.
  if (!nut_key_valid(key) || cpu->held_keys[key]) return;
  cpu->held_keys[key] = 1;
  // The next two clear-key instructions only count down, 3 to 2 to 1; the third reaches 0 and may
  // see the release. A short tap thus stays visible for a while.
  cpu->min_clrkey = 3;
  if (cpu->kb_state == NUT_KB_IDLE) {
    // With the processor asleep and the display off, a key other than ON is remembered as held but
    // not buffered.
    if (!cpu->awake && key != NUT_KEY_ON && !cpu->display_on) return;
    cpu->key_buf = (uint8_t)key;
    cpu->key_down = 1;
    cpu->kb_state = NUT_KB_PRESSED;
  }
  if (key == NUT_KEY_ON || cpu->display_on) {
    cpu->awake = 1;
    chip_event(sim, nullptr, EVENT_WAKE, 0, 0, nullptr);
  }
}

static void nut_other_press(sim_t* sim, nut_cpu_t* cpu, int key) {
  if (!nut_key_valid(key) || cpu->held_keys[key]) return;
  bool live = cpu->awake || cpu->display_on;
  if (cpu->is_voyager) {
    if (!live) {
      if (key == NUT_KEY_ON) {
        // Taken before ON itself is marked held, so a key already down becomes the combination
        // key; ON alone stands for no combination yet.
        int first = nut_first_held_key(cpu);
        cpu->on_combo_key = (uint8_t)(first ? first : NUT_KEY_ON);
      } else if (cpu->on_combo_key == NUT_KEY_ON) {
        cpu->on_combo_key = (uint8_t)key;
      }
      cpu->held_keys[key] = 1;
      if (key == NUT_KEY_ON) nut_register_key(sim, cpu, key);
      return;
    }
    cpu->held_keys[key] = 1;
    // A second key pressed during the first is only marked held; the release code registers it
    // later if it is then the sole key down.
    if (!cpu->key_down) nut_register_key(sim, cpu, key);
    return;
  }
  cpu->held_keys[key] = 1;
  if (key == NUT_KEY_ON || live) nut_register_key(sim, cpu, key);
}

static void nut_other_release(sim_t* sim, nut_cpu_t* cpu, int key) {
  if (cpu->is_voyager) {
    if (key == -1) {
      for (int k = 0; k < NUT_KEYS; k++) cpu->held_keys[k] = 0;
      cpu->on_combo_key = 0;
    } else if (nut_key_valid(key)) {
      cpu->held_keys[key] = 0;
      if (key == NUT_KEY_ON) {
        // The combination is handed over at the release of ON and delivered below, once the
        // buffered key is up.
        cpu->pending_combo_key = cpu->on_combo_key;
        cpu->on_combo_key = 0;
      }
    }
    // While the buffered key is still down, releasing another key must not end its press.
    if (cpu->key_buf && cpu->held_keys[cpu->key_buf]) return;
  } else if (key == -1) {
    for (int k = 0; k < NUT_KEYS; k++) cpu->held_keys[k] = 0;
  } else if (nut_key_valid(key)) {
    cpu->held_keys[key] = 0;
  }
  cpu->key_down = 0;
  if (cpu->kb_state == NUT_KB_PRESSED) cpu->kb_state = NUT_KB_RELEASED;
  int combo = cpu->pending_combo_key;
  cpu->pending_combo_key = 0;
  if (combo != 0 && combo != NUT_KEY_ON) {
    // The combination key reaches key_buf even if it is already up; key_down rises again only if
    // it is still held.
    cpu->key_buf = (uint8_t)combo;
    if (cpu->held_keys[combo]) nut_register_key(sim, cpu, combo);
    return;
  }
  if (cpu->is_voyager && (cpu->awake || cpu->display_on) && nut_held_key_count(cpu) == 1)
    nut_register_key(sim, cpu, nut_first_held_key(cpu));
}

void nut_key_event(sim_t* sim, nut_cpu_t* cpu, int key, bool pressed) {
  if (cpu->is_hp41)
    nut_hp41_key(sim, cpu, key, pressed);
  else if (pressed)
    nut_other_press(sim, cpu, key);
  else
    nut_other_release(sim, cpu, key);
}

void nut_kb_debounce_end(sim_t* sim, nut_cpu_t* cpu) {
  cpu->kb_debounce = 0;
  // A key still down after the debounce counts as a new press.
  if (cpu->key_down) {
    cpu->kb_state = NUT_KB_PRESSED;
    cpu->awake = 1;
  } else {
    cpu->kb_state = NUT_KB_IDLE;
  }
}

void nut_kb_debounce_step(sim_t* sim, nut_cpu_t* cpu) {
  if (cpu->kb_debounce > 0) cpu->kb_debounce--;
  if (cpu->kb_debounce == 0) nut_kb_debounce_end(sim, cpu);
}

void nut_op_check_key(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  if (!cpu->is_hp41) {
    // Released counts as well as pressed, so a key let go before the program checks is still
    // reported.
    cpu->carry = cpu->kb_state == NUT_KB_PRESSED || cpu->kb_state == NUT_KB_RELEASED;
    if (cpu->kb_state == NUT_KB_WAIT_CHECK) {
      cpu->kb_state = NUT_KB_DEBOUNCE;
      cpu->kb_debounce = NUT_KB_DEBOUNCE_STEPS;
    }
    return;
  }
  if (cpu->kb_state == NUT_KB_RELEASED) {
    int first = nut_first_held_key(cpu);
    if (!first) {
      cpu->key_down = 0;
      cpu->key_buf = 0;
      cpu->kb_state = NUT_KB_IDLE;
    } else if (!cpu->key_down || cpu->held_keys[cpu->key_buf]) {
      cpu->key_buf = (uint8_t)first;
      cpu->kb_state = NUT_KB_PRESSED;
      cpu->min_clrkey = 3;
      cpu->key_down = 1;
    } else {
      // The buffered key is up but another is held: this check reports no key, and the next one,
      // finding key_down at 0, buffers the held key. The program sees a gap between the two.
      cpu->key_down = 0;
      cpu->key_buf = 0;
    }
  }
  cpu->carry = cpu->key_down;
}

// Two or more keys held within one of the HP-41's key groups.
static bool nut_hp41_group_rollover(const nut_cpu_t* cpu) {
  static const int bases[] = {0x10, 0x30, 0x70, 0x80, 0xC0, 0xE0, 0xF0};
  for (int base : bases) {
    int held = 0;
    for (int j = 0; j < 16; j++) held += cpu->held_keys[base | j] != 0;
    if (held >= 2) return true;
  }
  return false;
}

void nut_op_clear_key(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  if (!cpu->is_hp41) {
    if (cpu->kb_state == NUT_KB_RELEASED) cpu->kb_state = NUT_KB_WAIT_CHECK;
    return;
  }
  if (cpu->min_clrkey) {
    cpu->min_clrkey--;
    if (cpu->min_clrkey) return;
  }
  // With two keys held in one group the release is withheld, and the state stays as it was.
  if (cpu->key_down && !cpu->held_keys[cpu->key_buf] && !nut_hp41_group_rollover(cpu))
    cpu->kb_state = NUT_KB_RELEASED;
}
