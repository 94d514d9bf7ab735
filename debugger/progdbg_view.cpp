/*
 * Works out what the program debugger window shows and leaves the drawing to its caller. A refresh
 * compares the simulator, shown step, arrival cycle and program fingerprint with those remembered
 * in the view, stores the new ones and returns flags for what has to be redone. List rows come
 * from program_rows through a collecting callback, while chooser items pair a name with a program
 * position, the same number the view stores and the breakpoint keys are built from. Closing resets
 * the view and may free the simulator's record.
 */
#include "debugger/progdbg_view.h"

#include <cstdio>
#include <cstring>

#include "core/debug/sim_recorder.h"
#include "debugger/program_rows.h"
#include "debugger/usercode.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/hp41/hp41_rom_code.h"
#include "programs/keycode/program_view.h"
#include "programs/memory/program_calc.h"
#include "programs/memory/program_store.h"

namespace {

enum { CHOICE_NAME_BYTES = 72, PROGRAM_LIST_MAX = 1024 };

// The length of the first `chars` characters of a UTF-8 text.
size_t utf8_prefix(const std::string& text, size_t chars) {
  size_t at = 0;
  for (size_t n = 0; at < text.size() && n < chars; n++) {
    // A character is its lead byte plus the continuation bytes (10xxxxxx) after it: for C3 A9,
    // `at` goes from 0 to 2 while `n` counts one.
    at++;
    while (at < text.size() && ((unsigned char)text[at] & 0xC0) == 0x80) at++;
  }
  return at;
}

// The longest whole-character prefix of at most `bytes` bytes.
std::string utf8_bytes(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  // The byte at the cut is the first one dropped, so while it is a continuation byte the cut moves
  // back and the split character goes entirely. With 61 C3 A9 and a limit of 2, the cut moves from
  // 2 to 1 and leaves "a".
  size_t at = bytes;
  while (at > 0 && ((unsigned char)text[at] & 0xC0) == 0x80) at--;
  return text.substr(0, at);
}

// The listing calls back with the text before the codes, but a row shows the codes first, so the
// two change places here.
void collect_row(uint32_t step, const char* text, const char* second, void* data) {
  ((std::vector<std::string>*)data)->push_back(progdbg_row_text(step, second, text));
}

struct rom_choices_t {
  std::vector<progdbg_choice_t>* out;
};

void collect_rom(void* data, uint32_t key, const char* name) {
  char text[160];
  std::string utf8 = utf8_bytes(calculator_text_utf8(name, strlen(name)), CHOICE_NAME_BYTES - 1);
  // The upper half of the key is printed as the bank and the lower half as the address: 0x2A123
  // gives "(ROM 2#A123)". A name of at most 71 bytes plus this suffix fits the buffer.
  snprintf(text, sizeof text, "%s  (ROM %u#%04X)", utf8.c_str(), (unsigned)(key >> 16), (unsigned)(key & 0xFFFF));
  ((rom_choices_t*)data)->out->push_back({text, key});
}

// Whether the debugger record still serves something once the window is gone.
bool record_in_use(const sim_recorder_t* rec) {
  return rec->program_breakpoint_count != 0 || rec->device_watch_mask != 0 || rec->program_breakpoints_off ||
         rec->step_mode != 0 || rec->stop_decided || rec->profile_recording;
}

}  // namespace

void progdbg_layout(int w, int h, bool chooser, progdbg_layout_t* out) {
  // Four columns share the width: at w = 450, `a` is 107, so buttons are 103 wide and start at 8,
  // 115, 222 and 329. Buttons 4 to 6 go to the second row.
  int a = (w - 20) / 4;
  for (int i = 0; i < PROGDBG_BUTTONS; i++) out->buttons[i] = {8 + a * (i % 4), i < 4 ? 8 : 40, a - 4, 28};
  out->chooser = {8, 75, w - 16, PROGDBG_CHOOSER_DROP};
  int y = chooser ? 106 : 75;
  // The floor of 80 keeps the list at least 20 high in a very low window. At h = 530 with the
  // chooser, room is 424 and the list runs from 106 to 470, just above the status line.
  int room = h - y > 80 ? h - y : 80;
  out->list = {8, y, w - 16, room - 60};
  out->status = {8, h - 52, w - 16, 22};
  out->check = {8, h - 28, 155, 24};
}

std::string progdbg_title(const char* model) {
  std::string upper = model ? model : "";
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
  return "HP-" + upper + " Program Debugger";
}

std::string progdbg_row_text(uint32_t step, const char* codes, const char* text) {
  char number[16];
  snprintf(number, sizeof number, "%03u", (unsigned)step);
  std::string mnemonic = text ? text : "";
  size_t cut = utf8_prefix(mnemonic, PROGDBG_MNEMONIC_CHARS);
  // Must be tested before the resize, after which the length equals `cut` and a shortened text
  // could not be told from a whole one.
  bool longer = cut < mnemonic.size();
  mnemonic.resize(cut);
  if (longer) mnemonic += "\xE2\x80\xA6";
  return std::string(number) + "\t" + (codes ? codes : "") + "\t" + mnemonic;
}

int progdbg_rows(const program_calc_t* calc, uint32_t program, std::vector<std::string>* rows) {
  rows->clear();
  int n = program_rows(calc, program, collect_row, rows);
  // Rows collected before a failure are dropped, so a negative count comes with an empty list.
  if (n < 0) rows->clear();
  return n;
}

const char* progdbg_rows_status(int count) {
  if (count < 0) return "Program listing unavailable";
  return count == 0 ? "No stored steps" : "";
}

bool progdbg_chooser_shown(const program_calc_t* calc) {
  int kind = listing_program_model(calc);
  return kind == PROGRAM_KIND_HP41 || kind == PROGRAM_KIND_HP95C;
}

std::vector<progdbg_choice_t> progdbg_choices(const program_calc_t* calc) {
  std::vector<progdbg_choice_t> out;
  std::vector<program_entry_t> entries(PROGRAM_LIST_MAX);
  size_t n = listing_program_list(calc, entries.data(), entries.size());
  // Both limits are tested, so a returned count larger than the buffer cannot lead past its end.
  for (size_t i = 0; i < n && i < entries.size(); i++) {
    const char* name = entries[i].name;
    // strnlen stops at the field's size, so a name that fills it without a terminator is still
    // read within bounds.
    std::string utf8 = calculator_text_utf8(name, strnlen(name, sizeof entries[i].name));
    // The list index is the position. It stays below 1024, so it cannot equal a ROM key, which
    // lies above 0xFFFF.
    out.push_back({utf8_bytes(utf8, CHOICE_NAME_BYTES - 1), (uint32_t)i});
  }
  if (listing_program_model(calc) == PROGRAM_KIND_HP41 && calc->keys.sim) {
    rom_choices_t rom = {&out};
    rom_programs_each(calc->keys.sim, collect_rom, &rom);
  }
  return out;
}

int progdbg_choice_of(const std::vector<progdbg_choice_t>& choices, uint32_t program) {
  for (size_t i = 0; i < choices.size(); i++)
    if (choices[i].data == program) return (int)i;
  return -1;
}

std::string progdbg_status_text(uint64_t key, uint32_t mask, const char* stopwatch) {
  char text[256];
  uint32_t step = program_key_step(key);
  snprintf(text, sizeof text, "%s %03u%s   %s", (mask >> 1 & 1) ? "Running at step" : "Step", (unsigned)step,
           step == 0 ? " (top of program)" : "", stopwatch ? stopwatch : "");
  return text;
}

progdbg_refresh_t progdbg_view_refresh(progdbg_view_t* view, sim_t* sim, bool chooser) {
  progdbg_refresh_t r;
  sim_recorder_t* rec = usercode_attach(sim);
  // Returns before the view is touched, so its remembered state stays as it was when the window is
  // told to go.
  if (!rec || !rec->program_memory) {
    r.destroy = true;
    return r;
  }
  bool changed = sim != view->bound;
  if (changed) {
    rec->progdbg_attached = 1;
    view->bound = sim;
    view->chooser = chooser;
    // Taking the position from the new simulator's step here keeps the test further down from also
    // reporting a program change; the rebind already asks for a full list.
    view->program = program_key_position(usercode_shown_step(sim));
    r.rebound = true;
  }
  uint64_t k = usercode_shown_step(sim);
  // The arrival cycle catches a program that came back to the same step, for example in a one-step
  // loop, where the key alone looks unmoved.
  bool moved = changed || k != view->shown_key || rec->arrival_cycles != view->arrival_seen;
  view->shown_key = k;
  view->arrival_seen = rec->arrival_cycles;
  r.key = k;
  uint64_t print = program_fingerprint(sim);
  // A new simulator may hold an identical program with the same fingerprint, so a rebind forces
  // the fill.
  if (changed || print != view->fingerprint) {
    view->fingerprint = print;
    r.fill_chooser = view->chooser;
    r.fill_list = true;
  }
  if (moved) {
    if (program_key_position(k) != view->program) {
      view->program = program_key_position(k);
      r.program_changed = true;
      r.fill_list = true;
    }
    r.select = true;
    // Rows count from 0 and steps from 1: step 12 selects row 11, and step 0, the top of the
    // program, has no row and gives -1.
    r.row = program_key_step(k) ? (int)program_key_step(k) - 1 : -1;
  }
  return r;
}

int progdbg_view_choose(progdbg_view_t* view, const std::vector<progdbg_choice_t>& choices) {
  int i = progdbg_choice_of(choices, view->program);
  if (i >= 0) return i;
  // The remembered program is no longer listed, so the view moves to position 0 to match the first
  // item.
  view->program = 0;
  return choices.empty() ? -1 : 0;
}

int progdbg_view_chosen_row(const progdbg_view_t* view, uint32_t program) {
  uint32_t step = program_key_step(view->shown_key);
  if (program_key_position(view->shown_key) == program && step) return (int)step - 1;
  return 0;
}

progdbg_marks_t progdbg_row_marks(const progdbg_view_t* view, sim_t* sim, int row) {
  progdbg_marks_t m = {false, ' '};
  if (row < 0) return m;
  uint32_t step = (uint32_t)row + 1;
  // The key uses the listed program, not the running one, so breakpoints also show in a program
  // that was merely chosen. The arrow needs both program and step to match.
  int state = program_breakpoint_state(sim, program_key_of(view->program, step));
  m.glyph = state == 1 ? '*' : state == 2 ? '-' : ' ';
  m.arrow = program_key_position(view->shown_key) == view->program && program_key_step(view->shown_key) == step;
  return m;
}

void progdbg_view_close(progdbg_view_t* view, sim_t* current, bool internal_debugger_open) {
  // The pointers are compared before any access, so a simulator that is no longer current is not
  // dereferenced.
  if (view->bound && view->bound == current) {
    sim_recorder_t* rec = sim_recorder_get(current);
    if (rec) {
      rec->progdbg_attached = 0;
      if (!internal_debugger_open && !record_in_use(rec)) sim_recorder_destroy(current);
    }
  }
  *view = progdbg_view_t{};
}
