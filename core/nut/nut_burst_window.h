// Internal to the Nut core: the run of words a burst fetches from without a
// test, and what a burst keeps of the breakpoint map; the bursts share them.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/nut/nut_cpu.h"
#include "core/sim/processor_ops.h"
#include "core/sim/sim.h"

// The run of words a burst fetches from without a test: part of the page the
// program counter is in, in the record visible there, that holds none of the
// idle addresses nor, with breakpoints, a marked address. It is
// found again when the program counter leaves it; after an operation or step
// that may switch banks or change pages it is kept only while the page still
// shows the same words. It points at the record's own words, so a write into
// a writable page is seen at once.
struct nut_window_t {
  uint16_t lo;
  uint16_t len;  // 0: not set
  const rom_word_t* at;
};

inline const rom_word_t nut_empty_page[NUT_PAGE_SIZE] = {};

inline const rom_word_t* nut_page_words(const nut_cpu_t* cpu, int page) {
  const nut_page_t* record = nut_visible_page(cpu, page);
  return record ? record->words : nut_empty_page;
}

// An idle address of the page [base, base + 4096) bounds the window around pc
// from below (at or before pc: the window starts after it) or from above.
inline void nut_window_bound(int32_t idle, int32_t pc, int32_t base, int32_t* lo, int32_t* hi) {
  if (idle < base || idle >= base + NUT_PAGE_SIZE) return;
  if (idle <= pc) {
    if (idle + 1 > *lo) *lo = idle + 1;
  } else if (idle < *hi) {
    *hi = idle;
  }
}

// The window around pc; at an idle address it starts after pc. With a stop
// map whose page has marks, it ends at the nearest marked addresses below
// and above pc (pc itself is not marked: the caller stopped before it).
template <bool Idle>
[[gnu::noinline]] inline nut_window_t nut_window_at(const sim_t* sim, const nut_cpu_t* cpu, uint16_t pc,
                                                    const uint8_t* marks = nullptr) {
  const int32_t base = pc & ~(NUT_PAGE_SIZE - 1);
  int32_t lo = base, hi = base + NUT_PAGE_SIZE;
  if (Idle) {
    nut_window_bound(sim->idle_address, pc, base, &lo, &hi);
    nut_window_bound(sim->idle_address2, pc, base, &lo, &hi);
  }
  if (marks) {
    uint32_t mlo = (uint32_t)lo, mhi = (uint32_t)hi;
    stop_map_bounds(marks, pc, &mlo, &mhi);
    lo = (int32_t)mlo;
    hi = (int32_t)mhi;
  }
  return nut_window_t{(uint16_t)lo, (uint16_t)(hi - lo), nut_page_words(cpu, pc >> 12) + (lo - base)};
}

// The window after an operation that reached the bus: kept while its page
// shows the same record.
inline nut_window_t nut_window_recheck(const nut_cpu_t* cpu, nut_window_t w) {
  if (w.len && nut_page_words(cpu, w.lo >> 12) != w.at - (w.lo & (NUT_PAGE_SIZE - 1))) w.len = 0;
  return w;
}

// Pages of the breakpoint map seen in a burst: which ones were looked at and
// which of those have a marked address; a window in a page without marks
// needs no look at the map.
struct nut_stop_pages_t {
  uint32_t seen = 0;
  uint32_t marked = 0;
};

inline bool nut_page_has_stops(const uint8_t* stop_map, int page) {
  const uint8_t* bytes = stop_map + page * (NUT_PAGE_SIZE / 8);
  uint64_t any = 0;
  for (int k = 0; k < NUT_PAGE_SIZE / 8; k += 8) {
    uint64_t v;
    memcpy(&v, bytes + k, 8);
    any |= v;
  }
  return any != 0;
}

// The map to bound a window in the page of address with: none when there
// are no breakpoints or the page has no marks.
inline const uint8_t* nut_page_marks(const uint8_t* stop_map, nut_stop_pages_t* sp, uint16_t address) {
  if (!stop_map) return nullptr;
  const uint32_t bit = 1u << (address >> 12);
  if (!(sp->seen & bit)) {
    sp->seen |= bit;
    if (nut_page_has_stops(stop_map, address >> 12)) sp->marked |= bit;
  }
  return (sp->marked & bit) ? stop_map : nullptr;
}

// What the next step of a burst is: the word kind (inst_state), or the
// single-step body when a pause runs, a tone is to expire or the word is the
// first at the target of a call to a 0 word.
enum { NUT_BURST_SLOW = 0xFF };

inline uint8_t nut_burst_mode(const nut_cpu_t* cpu) {
  return cpu->ce_pause_cycles || cpu->fo_last_change || cpu->xq_nop_return ? (uint8_t)NUT_BURST_SLOW
                                                                             : cpu->inst_state;
}

// The bursts through the step code: every variant, chosen as nut_run_burst
// chooses (the fast burst hands them the steps it does not run itself).
int64_t nut_step_burst(sim_t* sim, int64_t n, const uint8_t* stop_map);
// The fast burst; -1 when it does not take the simulator as it stands.
int64_t nut_fast_burst(sim_t* sim, int64_t n, const uint8_t* stop_map);
