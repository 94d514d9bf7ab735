#include "debugger/debugger_query.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/debug/sim_recorder.h"
#include "core/debug/debug_facts.h"
#include "core/sim/sim.h"
#include "debugger/code_rows.h"
#include "debugger/debugger_panels.h"
#include "debugger/execution_control.h"

namespace {

// A growable text; a failed growth or format makes later appends do nothing.
struct text_accum_t {
  std::unique_ptr<char[]> data;
  size_t capacity = 0, length = 0;
  bool failed = false;
};

void accum_appendf(text_accum_t* t, const char* format, ...) __attribute__((format(printf, 2, 3)));
void accum_appendf(text_accum_t* t, const char* format, ...) {
  if (t->failed) return;
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int need = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (need < 0) {
    t->failed = true;
    va_end(args);
    return;
  }
  size_t want = t->length + (size_t)need + 1;
  if (want > t->capacity) {
    std::unique_ptr<char[]> grown(new (std::nothrow) char[want * 2]);
    if (!grown) {
      t->failed = true;
      va_end(args);
      return;
    }
    if (t->length) memcpy(grown.get(), t->data.get(), t->length);
    t->data = std::move(grown);
    t->capacity = want * 2;
  }
  vsnprintf(t->data.get() + t->length, t->capacity - t->length, format, args);
  t->length += (size_t)need;
  va_end(args);
}

char* accum_release(text_accum_t* t) {
  if (t->failed) return nullptr;
  char* out = new (std::nothrow) char[t->length + 1];
  if (!out) return nullptr;
  if (t->length) memcpy(out, t->data.get(), t->length);
  out[t->length] = 0;
  return out;
}

void profile_table(sim_recorder_t* rec, text_accum_t* t) {
  if (!rec->profile) {
    accum_appendf(t, "No recorded profile");
    return;
  }
  std::vector<const profile_slot_t*> used;
  for (uint32_t i = 0; i < PROFILE_SLOTS; i++)
    if (rec->profile[i].executions) used.push_back(&rec->profile[i]);
  std::stable_sort(used.begin(), used.end(), [](const profile_slot_t* a, const profile_slot_t* b) {
    if (a->cycles != b->cycles) return a->cycles > b->cycles;
    if (a->module != b->module) return a->module < b->module;
    if (a->bank != b->bank) return a->bank < b->bank;
    return a->address < b->address;
  });
  const char* state = rec->profile_recording ? "Recording" : rec->profile_message ? rec->profile_message : "Stopped";
  accum_appendf(t, "%s  |  %llu addresses  |  %llu sleep ticks\r\nBank#PC    Instructions       Cycles  Module\r\n",
                state, (unsigned long long)used.size(), (unsigned long long)rec->sleep_ticks);
  for (const profile_slot_t* s : used) {
    accum_appendf(t, "%u#%04X  %14llu %12llu  ", (unsigned)s->bank + 1, (unsigned)s->address,
                  (unsigned long long)s->executions, (unsigned long long)s->cycles);
    if (s->module == 0)
      accum_appendf(t, "Built-in\r\n");
    else
      accum_appendf(t, "Port %d  %s\r\n", (int)s->module, s->module < 5 ? rec->module_names[s->module] : "");
  }
}

void chip_lines(sim_t* sim, text_accum_t* t) {
  for (int i = 0, n = chip_tab_count(sim); i < n; i++) accum_appendf(t, "%s\n", chip_class_name(chip_of_tab(sim, i)));
}

}  // namespace

char* debugger_query_text(const debug_target_t* target, int mode, int kind, int64_t, int64_t, int) {
  sim_t* sim = debug_target_sim(target);
  if (!sim) return nullptr;
  text_accum_t t;
  if (kind == QUERY_CHIPS) {
    chip_lines(sim, &t);
    return accum_release(&t);
  }
  if (kind == QUERY_FORMAT_COUNT) {
    accum_appendf(&t, "%u", (unsigned)value_format_count(target));
    return accum_release(&t);
  }
  if (mode != DEBUGGER_MODE_MACHINE) return nullptr;  // program mode comes with the Program Debugger
  sim_recorder_t* rec = sim_recorder_create(sim);
  if (!rec) return nullptr;
  switch (kind) {
    case QUERY_PROFILE: profile_table(rec, &t); break;
    case QUERY_CAPABILITIES:
      accum_appendf(&t, "%u\t%u\t%d\t%u\t%u", (unsigned)device_break_mask(target), (unsigned)rec->device_watch_mask,
                    rec->profile_recording ? 1 : 0, (unsigned)data_memory_size(target),
                    (unsigned)debug_facts_of(sim)->watch_range_limit);
      break;
    default: return nullptr;
  }
  return accum_release(&t);
}
