// What the keystroke tools need of the calculator window around a simulator:
// its keys, its run, its display and skin, and a shadow copy of it. The
// window fills the table; a slot left none falls back to the simulator's
// own request where there is one (run: sim_advance, switches: the
// simulator's switch requests, instruction rate: the definition's).
#pragma once
#include <cstddef>
#include <cstdint>

struct sim_t;
struct key_calc_t;

struct key_calc_ops_t {
  // Presses (down) or releases a calculator key.
  void (*key)(void* owner, int32_t code, bool down) = nullptr;
  // Runs n instructions.
  void (*run)(void* owner, int64_t n) = nullptr;
  // The display as plain text (at most 36 cells), none when it has none.
  const char* (*display_text)(void* owner) = nullptr;
  // The 15 display words the window holds; none when unknown.
  const uint64_t* (*display_words)(void* owner) = nullptr;
  // The skin's model name, and the model that listings of the running
  // variant are written for ("15c-192" on a 15c skin).
  const char* (*model)(void* owner) = nullptr;
  const char* (*listing_model)(void* owner) = nullptr;
  // The skin has a button with this key code.
  bool (*has_button)(void* owner, int32_t code) = nullptr;
  // The skin has slide switch n, and its default position.
  bool (*has_switch)(void* owner, int n) = nullptr;
  int (*switch_default)(void* owner, int n) = nullptr;
  bool (*set_switch)(void* owner, int n, int position) = nullptr;
  void (*release_all_keys)(void* owner) = nullptr;
  void (*repaint)(void* owner) = nullptr;
  void (*memory_changed)(void* owner) = nullptr;
  // The card transport is in a transaction.
  bool (*card_busy)(void* owner) = nullptr;
  uint32_t (*instruction_rate)(void* owner) = nullptr;
  // A second calculator from the same definition, sharing the skin, with
  // its own simulator started; closed with shadow_close.
  bool (*shadow_open)(void* owner, key_calc_t* shadow) = nullptr;
  void (*shadow_close)(key_calc_t* shadow) = nullptr;
  // Printed lines so far, and one of them as text ("(graphics)" for a
  // graphics line).
  int (*printed_count)(void* owner) = nullptr;
  bool (*printed_text)(void* owner, int index, char* out, size_t size) = nullptr;
  // The display's decimal separator ('.', ',' or 0 when it does not tell)
  // and, on the HP-41, whether ALPHA is on; false when not readable.
  bool (*radix_state)(void* owner, char* separator, uint8_t* alpha) = nullptr;
  // A key of the window's key queue (the mouse or the PC keyboard) is down.
  bool (*key_held)(void* owner) = nullptr;
  // The speed factor (1 normal, 0 as fast as possible).
  double (*speed)(void* owner) = nullptr;
  // The skin's unique key for a PC character of its scancode bindings,
  // INT32_MIN when none or several.
  int32_t (*scancode_key)(void* owner, int character) = nullptr;
};

struct key_calc_t {
  sim_t* sim = nullptr;
  void* owner = nullptr;
  const key_calc_ops_t* ops = nullptr;
};

// The requests through the table, with the fallbacks above.
void key_calc_key(const key_calc_t* calc, int32_t code, bool down);
void key_calc_run(const key_calc_t* calc, int64_t n);
const char* key_calc_display_text(const key_calc_t* calc);
const uint64_t* key_calc_display_words(const key_calc_t* calc);
const char* key_calc_model(const key_calc_t* calc);
const char* key_calc_listing_model(const key_calc_t* calc);
bool key_calc_has_button(const key_calc_t* calc, int32_t code);
bool key_calc_set_switch(const key_calc_t* calc, int n, int position);
bool key_calc_get_switch(const key_calc_t* calc, int n, uint8_t* position);
void key_calc_release_all_keys(const key_calc_t* calc);
void key_calc_repaint(const key_calc_t* calc);
void key_calc_memory_changed(const key_calc_t* calc);
bool key_calc_card_busy(const key_calc_t* calc);
uint32_t key_calc_instruction_rate(const key_calc_t* calc);
// The simulator runs and is not held.
bool key_calc_running(const key_calc_t* calc);
// The display text is empty or blanks only.
bool key_calc_display_blank(const key_calc_t* calc);
