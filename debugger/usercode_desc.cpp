// The program-memory map of the models whose user program can be stepped:
// the ROM addresses at which each firmware begins a program step, with the
// words a supported firmware holds there.
#include "core/calcdef/calcdef.h"
#include "core/debug/sim_recorder.h"
#include "core/sim/sim.h"
#include "debugger/usercode.h"

#include <cstring>

namespace {

// A row with fewer than three step addresses leaves the rest zero, and the first zero ends the
// list for its readers. Each expected word belongs to the address at the same index. The kind
// picks the memory layout that program_current_step decodes, and the size bounds the step it may
// return, so the three 15C rows differ in size alone.
const usercode_desc_t rows[] = {
    {"55", 4, 49, {2448}, {482}, 0, 2174},
    {"65", 5, 100, {494}, {740}, 0, 345},
    {"19C", 6, 98, {141}, {154}, 0, 118},
    {"29C", 6, 98, {201}, {154}, 0, 110},
    {"33e", 7, 49, {1736}, {90}, 0, 1581},
    {"33c", 7, 49, {1736}, {90}, 0, 1580},
    {"34c", 8, 210, {1821}, {436}, 1, 1073},
    {"38e", 9, 99, {2801}, {469}, 0, 191},
    {"38c", 10, 99, {1970}, {301}, 1, 1104},
    {"95C", 14, 200, {226}, {37}, 0, 117},
    {"10C", 12, 79, {440}, {733}, 0, 0},
    {"12C", 13, 99, {533}, {1009}, 0, 0},
    {"12C-improved", 13, 99, {533}, {1009}, 0, 0},
    {"11C", 11, 203, {2095}, {525}, 0, 0},
    {"16C", 11, 203, {2097}, {225}, 0, 0},
    {"16C-plus", 11, 203, {2097}, {225}, 0, 0},
    {"16C-extended", 11, 999, {2097}, {225}, 0, 0},
    {"25", 0, 49, {1007}, {233}, 0, 482},
    {"25c", 0, 49, {1007}, {233}, 0, 482},
    {"67", 1, 224, {237}, {37}, 0, 119},
    {"97", 1, 224, {224}, {37}, 0, 122},
    {"15C", 2, 448, {2092, 3407}, {257, 613}, 0, 0},
    {"15C-CE", 2, 672, {2092, 3407}, {257, 613}, 0, 0},
    {"15C-192", 2, 1344, {2092, 3407}, {257, 613}, 0, 0},
    {"41c", 3, 2304, {296, 305, 311}, {624, 28, 444}, 0, 0},
    {"41cv", 3, 2304, {296, 305, 311}, {624, 28, 444}, 0, 0},
    {"41cx", 3, 2304, {296, 305, 311}, {624, 28, 444}, 0, 0},
};

}  // namespace

// The match is exact and case-sensitive. The result points into the static table, so
// usercode_attach can keep it in the record without owning it.
const usercode_desc_t* usercode_desc_find(sim_t* sim) {
  const calcdef_t* def = sim ? sim_get_calcdef(sim) : nullptr;
  const char* model = def ? calcdef_get_model(def) : nullptr;
  if (!model) return nullptr;
  for (const usercode_desc_t& r : rows)
    if (strcmp(r.model, model) == 0) return &r;
  return nullptr;
}

// One unreadable or differing word rejects the whole row, even if its other addresses match.
uint32_t usercode_desc_usable(sim_t* sim) {
  const usercode_desc_t* row = usercode_desc_find(sim);
  if (!row) return 0;
  // The index is tested before the address, so a full row such as 41c stops after its third entry
  // without reading past the array.
  for (int i = 0; i < USERCODE_STEP_ADDRESSES && row->step_addresses[i]; i++) {
    rom_word_t word = 0;
    if (!sim_read_rom(sim, (uint8_t)row->bank, row->step_addresses[i], &word) || word != row->expected_words[i])
      return 0;
  }
  return row->size;
}
