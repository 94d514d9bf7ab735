// The program-mode lines of the debugger's text queries.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/debug/sim_recorder.h"
#include "debugger/program_rows.h"
#include "debugger/query_lines.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/hp41/hp41_rom_code.h"
#include "programs/keycode/program_view.h"
#include "programs/memory/program_calc.h"
#include "programs/memory/program_store.h"

namespace {

// Upper bound on the entries fetched for the program list; it sizes both the buffer and the
// listing call.
enum { PROGRAM_LIST_MAX = 256 };

// A target without a host or without the callback counts as having no program calculator, and so
// does one whose keys belong to another simulator than the one being debugged.
bool program_calc_of(const debug_target_t* target, program_calc_t* out) {
  return target->host && target->host->program_calc && target->host->program_calc(target->owner, out) &&
         out->keys.sim == target->sim;
}

}  // namespace

bool query_program_rows(const debug_target_t* target, int64_t program, text_accum_t* t) {
  program_calc_t calc;
  // The range is tested before the cast to 32 bits, which would otherwise turn 4294967296 into
  // program 0.
  if (program < 0 || program > UINT32_MAX || !program_calc_of(target, &calc)) return false;
  return program_rows(
             &calc, (uint32_t)program,
             [](uint32_t step, const char* text, const char* second, void* d) {
               accum_appendf((text_accum_t*)d, "%u\t%03u\t%s\t%s\t1\n", step, step, text, second);
             },
             t) >= 0;
}

void query_program_list(const debug_target_t* target, text_accum_t* t) {
  program_calc_t calc;
  if (!program_calc_of(target, &calc)) return;
  int kind = listing_program_model(&calc);
  if (kind != PROGRAM_KIND_HP41 && kind != PROGRAM_KIND_HP95C) return;
  auto entries = std::unique_ptr<program_entry_t[]>(new (std::nothrow) program_entry_t[PROGRAM_LIST_MAX]);
  // The nothrow allocation gives null when memory runs out, which is passed on through the text's
  // failed mark.
  if (!entries) {
    t->failed = true;
    return;
  }
  size_t n = listing_program_list(&calc, entries.get(), PROGRAM_LIST_MAX);
  for (size_t i = 0; i < n; i++)
    accum_appendf(t, "%u\t%s\n", (unsigned)i, calculator_text_utf8(entries[i].name, strlen(entries[i].name)).c_str());
  // ROM programs are added for the HP-41 alone.
  if (kind != PROGRAM_KIND_HP41) return;
  rom_programs_each(
      target->sim,
      [](void* d, uint32_t key, const char* name) {
        // The first column is the whole key in decimal and the name shows its two 16-bit halves:
        // key 528948 (0x00081234) reads ROM 8#1234.
        accum_appendf((text_accum_t*)d, "%u\t%s (ROM %u#%04X)\n", key, calculator_text_utf8(name, strlen(name)).c_str(),
                      key >> 16, key & 0xFFFF);
      },
      t);
}

void query_program_breakpoints(const sim_recorder_t* rec, int64_t position, text_accum_t* t) {
  // The second bound keeps the index inside the array even if the count were larger.
  for (uint32_t i = 0; i < rec->program_breakpoint_count && i < PROGRAM_BREAKPOINT_MAX; i++) {
    const program_breakpoint_t& b = rec->program_breakpoints[i];
    if ((int64_t)b.position == position) accum_appendf(t, "%u\t%c\n", b.step, b.enabled ? '*' : '-');
  }
}
