// One open calculator of a window: its simulator, the skin it is shown with,
// the display words the window paints, the key queue, the speed and clock
// state, and the chips bound to the window's paper, card slot and links.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/sim/sim.h"
#include "hp75/hp75_data.h"
#include "hp75/hp75_video.h"
#include "hpil/hpil_defaults.h"
#include "instance/face_skin/face_skin_state.h"
#include "peripherals/cards/card_slot.h"
#include "peripherals/printer/paper.h"
#include "render/frame/render_state.h"

struct claim_t;
struct overlay_t;
struct pilbox_link_t;
struct hpil_tcp_link_t;
struct udp_link_t;
struct printer_link_t;
struct machine_services_t;
struct trace_t;

enum {
  CALC_PATH_MAX = 4096,      // definition path buffer
  CALC_SKIN_PATH_MAX = 4000, // longest skin path an open accepts
  CALC_ERROR_MAX = 2048,     // failure text of an open
  CALC_KEY_QUEUE_MAX = 128,
  CALC_DEFERRED_MAX = 32,
  CALC_CLAIMS = 3,
  CALC_UDP_LINKS = 2
};

// No calculator key is down.
#define CALC_NO_KEY ((int32_t)0x80000000)

// One held key: the mouse or PC key that holds it (ids -1,001,000 to
// -999,000 are PC-key holds), the calculator's user key code, and the cycle
// count and deferral-clock time of the press.
struct key_entry_t {
  int32_t id;
  int32_t code;
  uint64_t cycles;
  double time;
};

// A press that waits until the key it came too soon after has been held long
// enough.
struct deferred_key_t {
  int32_t id;
  int32_t code;
  int32_t blocking_id;
};

// A PC key held down on the HP-75 and the keys the face shows down for it.
struct hp75_held_key_t {
  int32_t id;      // the PC key id
  int32_t key;     // an HP-75 key code, or 128 SHIFT, 129 CTL, 72 LOCK
  int32_t second;  // a second key shown down, -1 none
  uint8_t modifier;  // the row of Shift, Ctrl or Caps Lock
};
enum { CALC_HP75_HELD_MAX = 8 };

// Microsecond time source of the run loop (bursts at maximum speed).
typedef uint64_t (*calc_clock_fn)(void* data);

struct calc_t {
  sim_t* sim;
  // What the simulator's machine adds to the generic paths, picked when the
  // simulator is made (none: the default table, see calc_machine).
  const machine_services_t* machine;

  // Chips bound by calc_bind_chips (none when absent).
  chip_t* card_reader_chip;
  chip_t* printer_chip;
  chip_t* hpil_chip;
  chip_t* ir_chip;

  // The window's links.
  udp_link_t* udp_links[CALC_UDP_LINKS];
  hpil_tcp_link_t* tcp_link;
  pilbox_link_t* pilbox_link;
  printer_link_t* serial_printer_link;

  // Snapshot of the card the CRC reader held when the simulator was rebuilt
  // (owned; the reader keeps its own card), and the card slot.
  card_image_t* card_copy;
  card_slot_t card_slot;

  uint8_t hp75_blink_phase;
  hp75_data_t hp75_data;
  hp75_screen_settings_t large_screen;  // the window's Large Screen choices

  claim_t* claims[CALC_CLAIMS];
  int claim_count;

  // The HP-75's loop devices: the window's own settings, the devices whose
  // file another window holds (settings bits), and how often they were
  // applied. claims[0..2] hold HDRIVE1's image, HDRIVE2's image and
  // DOSLINK's output file.
  hpil_device_settings_t hpil_settings;
  uint32_t hpil_refused;
  uint32_t hpil_applied;
  // The HP-75 start-up automation: the Large Screen set-up is done (or not
  // needed), the display text of the last tick and how long it has stayed.
  uint8_t hp75_auto_done;
  char hp75_last_text[33];
  double hp75_stable_seconds;

  paper_t paper;

  kml_skin_t* skin;  // none for an instance opened from a definition alone
  render_state_t render;  // the skin's pictures, the frame and the display atlas
  face_skin_state_t faces;  // a skin built from a face, else zero
  char definition_path[CALC_PATH_MAX];  // the simulator keeps a copy of its own

  int32_t display_x, display_y, display_w, display_h;  // copied from the skin

  uint8_t repaint;
  uint8_t hidden;  // never shown in the main window
  uint64_t display_words[SIM_DISPLAY_WORDS];
  // Not 0 when display_words hold the words of the simulator's last hand-off
  // of its own words (this many, zeros after them): a hand-off of as many
  // that it says changed nothing needs no compare. Whatever else writes
  // display_words sets it to 0.
  uint8_t display_words_synced;

  // Key queue.
  int32_t key_down;  // CALC_NO_KEY when none
  key_entry_t key_queue[CALC_KEY_QUEUE_MAX];
  int32_t key_queue_length;
  double host_time;      // total of the ticks' real time
  double release_time;   // host time of the last release
  double defer_clock;    // advances by at most 0.05 s a tick
  deferred_key_t deferred[CALC_DEFERRED_MAX];
  int32_t deferred_count;
  uint8_t swallowed;     // the program debugger took a press ...
  int32_t swallowed_id;  // ... of this key id
  uint64_t press_cycles;    // cycle count at the press of the key now down
  uint64_t release_cycles;  // cycle count at the last release
  uint8_t released;         // a key was released since the last rebuild

  // Printer key.
  uint64_t printer_auto;  // CALC_PRINTER_AUTO_ON, and the low 40 bits while a press is scheduled
  uint64_t printer_press_cycles;
  uint8_t printer_pending;
  double printer_countdown;  // seconds to the scheduled press; infinite after a press
  uint8_t pc_printer_held;   // a PC key holds the paper-advance key ...
  int32_t pc_printer_id;     // ... this key id

  // Speed and clocks.
  double fraction;  // instructions carried to the next tick
  uint8_t clocks_scaled;
  double clock_fraction;  // clock steps carried
  double speed;  // 1 normal, 0 as fast as possible, else 0.1 to 16
  uint8_t phineas_resync;
  uint8_t phineas_after_load;

  int32_t pc_key;  // the PC key down, -1 when none

  // PC keys held on the HP-75, in the order of their presses.
  hp75_held_key_t hp75_held[CALC_HP75_HELD_MAX];
  int32_t hp75_held_count;

  // What the shell's mouse tells the window: the key it holds (drawn
  // pressed), and the hit-test option. The drag state stays in the shell.
  int32_t mouse_key;   // key held by the mouse, CALC_NO_KEY when none
  uint8_t gap_option;  // points between keys go to the nearer key

  char orientation_lock;  // 'L', 'P' or 0 (unlocked)

  // The keyboard overlay laid onto the face (owned), how it was chosen
  // (0 none, n + 1 index entry n, -1 from a text or file) and whether the
  // program chose it on its own.
  overlay_t* overlay;
  int32_t overlay_selection;
  uint8_t overlay_auto;

  calc_clock_fn clock;  // none: get_microseconds
  void* clock_data;

  trace_t* trace;  // the window's instruction trace, owned; none before the first start
};

// The automation of the printer key is on (the paper schedules a press after
// each printed line).
#define CALC_PRINTER_AUTO_ON (1ull << 63)
#define CALC_PRINTER_AUTO_SCHEDULED ((1ull << 40) - 1)

// Releases one of the claims (native/claim.h) a calculator holds; the shell
// installs its own at start-up. Without one calc_free only forgets them.
typedef void (*calc_claim_release_fn)(claim_t* claim);
void calc_set_claim_release(calc_claim_release_fn release);

// --- lifecycle ---
// A zeroed instance; counts as live until calc_free.
calc_t* calc_alloc();
bool calc_any_alive();
int calc_live_count();
bool calc_has_sim(const calc_t* calc);

// Opens the calculator of a KML skin, finding its definition beside the
// skin or in the calculators folder beside the faceplates, else at the
// fallback path (none: no fallback). None on failure, with the reason in
// calc_open_error. calc_open_model also makes the instance's LP board the
// one the LP board options act on; calc_open_hidden opens an instance that
// is never shown (no pictures).
calc_t* calc_open(const char* skin_path);
calc_t* calc_open_model(const char* skin_path, const char* fallback_definition);
calc_t* calc_open_model_only(const char* skin_path, const char* fallback_definition);
calc_t* calc_open_hidden(const char* skin_path);
// The definition path that belongs to a skin path and model id; false when
// the skin path has no extension or the result does not fit.
bool calc_definition_path(const char* skin_path, const char* model, char* out, size_t size);

// Opens a calculator from its definition alone (no skin, never shown):
// simulator, chips bound, reset and started. None on failure, with the
// reason in calc_open_error.
calc_t* calc_open_definition(const char* definition_path);
// The failure text of the last open.
const char* calc_open_error();

void calc_bind_chips(calc_t* calc);
// Replaces the simulator with a new one made from the definition path and
// accepted by fill; the old one stays when anything fails.
typedef bool (*calc_fill_fn)(sim_t* new_sim, void* data);
bool calc_rebuild_sim(calc_t* calc, calc_fill_fn fill, void* data);
void calc_free(calc_t* calc);
// As calc_free for an instance whose skin belongs to another instance.
void calc_destroy(calc_t* calc);

void calc_release_all_keys(calc_t* calc);
// A skin's model id suits the definition's model: false only for a "25c"
// skin with a definition of another model.
bool calc_models_match(const char* skin_model, const char* definition_model);

// A snapshot of the card the new simulator's "CRC" chip holds, into *copy
// (none when it holds no card); false only when memory is short.
bool crc_take_card_copy(sim_t* sim, card_image_t** copy);
// The CRC chip's output callback: the card that left the reader goes to the
// card slot.
void crc_card_changed(sim_t* sim, chip_t* chip, void* calc, void* card);

// How a calculator makes its simulator: sim_init unless replaced (tests put
// a processor table of their own in place). Returns the previous maker.
typedef sim_t* (*calc_sim_maker_fn)(const char* path, sim_display_fn display, void* data);
calc_sim_maker_fn calc_set_sim_maker(calc_sim_maker_fn maker);

// --- display ---
// The display callback given to the simulator (data: the calc).
void update_display_words(void* calc, int count, const uint64_t* words);
