// The instruction trace's call from a Nut burst: the address, the bank and
// the visible page's words go with it, so that the trace reads none of them
// through the register and ROM interfaces. The words are the page record's
// own, so a bank switch or a changed page is seen at the next call.
#pragma once
#include "core/nut/nut_cpu.h"
#include "core/sim/sim.h"

inline void nut_trace_call(sim_t* sim, const nut_cpu_t* cpu, uint16_t pc) {
  const int page = pc >> 12;
  const uint8_t bank = cpu->active_bank[page];
  const nut_page_t* record = cpu->pages[bank][page];
  sim->trace_fetch = sim_trace_fetch_t{record ? record->words : nullptr, pc, NUT_PAGE_SIZE - 1, bank};
  sim->trace_hook(sim, sim->trace_hook_data);
  sim->trace_fetch.page = nullptr;
}
