/*
 * Follows a simulator from allocation to release: its start values, the idle settings picked by
 * model name, the freeing of what was attached to it, and a start that fails. sim_alloc gives a
 * bare simulator without a processor, while fake_sim_new also makes the fake one; sim_quit has to
 * end both kinds.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/calcdef/calcdef.h"
#include "core/debug/sim_recorder.h"
#include "core/modules/plugged_module.h"
#include "core/testsupport/fake_processor.h"

namespace {

// Addresses and register indices use -1 for none because 0 is a usable value there; quiet_until
// uses 0.
TEST(SimAlloc, StartsStoppedWithEveryNoneValue) {
  sim_t* sim = sim_alloc(ARCH_WOODSTOCK, fake_processor_ops());
  EXPECT_EQ(sim->arch, (uint32_t)ARCH_WOODSTOCK);
  EXPECT_EQ(sim->ops, fake_processor_ops());
  EXPECT_FALSE(sim->run_flag);
  EXPECT_FALSE(sim->hold_flag);
  ASSERT_NE(sim->time_record, nullptr);
  EXPECT_EQ(sim->idle_address, -1);
  EXPECT_EQ(sim->idle_window, -1);
  EXPECT_EQ(sim->idle_seen_at, -1);
  EXPECT_EQ(sim->quiet_until, 0u);
  EXPECT_EQ(sim->idle_address2, -1);
  EXPECT_EQ(sim->reg_index_pc, -1);
  EXPECT_EQ(sim->reg_index_active_bank, -1);
  EXPECT_FALSE(sim->reg_indices_found);
  EXPECT_EQ(sim->first_chip, nullptr);
  EXPECT_EQ(sim->breakpoint_count, 0);
  sim_quit(sim);  // no processor made: slot 1 is still safe
}

struct idle_case_t {
  const char* model;
  int32_t address;
  uint8_t bank;
  int32_t window;
  int32_t address2;
};

// The name has to match as a whole apart from case: "15c-ce" finds a row but "15c-" finds none,
// and "41c-halfnut" gets only the second address.
TEST(SimIdleRows, ModelsMatchIgnoringCase) {
  const idle_case_t cases[] = {
      {"25", 192, 0, 4, -1},          {"25C", 192, 0, 4, -1},       {"34c", 1800, 1, 2, -1},
      {"38C", 2031, 1, 2, -1},        {"67", 179, 0, 24, -1},        {"95c", 160, 0, 20, -1},
      {"41CX", 412, 0, 96, 2975},     {"41c", 412, 0, 96, 2975},     {"41c-halfnut", -1, 0, -1, 2975},
      {"12C-Improved", 3482, 0, 2, -1}, {"16c-extended", 3181, 0, 2, -1},
      {"15c-ce", 3452, 0, 2, -1},     {"15c-", -1, 0, -1, -1},       {"21", -1, 0, -1, -1},
  };
  sim_t* sim = sim_alloc(ARCH_NUT, fake_processor_ops());
  for (const idle_case_t& c : cases) {
    // One simulator serves all rows, so each call must also overwrite what the last one left:
    // "41c-halfnut" has to turn the 412 of "41c" back into -1. The 55 shows that quiet_until is
    // reset even when no row matches.
    sim->quiet_until = 55;
    sim_apply_idle_rows(sim, c.model);
    EXPECT_EQ(sim->idle_address, c.address) << c.model;
    EXPECT_EQ(sim->idle_bank, c.bank) << c.model;
    EXPECT_EQ(sim->idle_window, c.window) << c.model;
    EXPECT_EQ(sim->idle_address2, c.address2) << c.model;
    EXPECT_EQ(sim->idle_address2_flag, c.address2 != -1) << c.model;
    EXPECT_EQ(sim->quiet_until, 0u) << c.model;
  }
  sim_quit(sim);
}

TEST(SimQuit, FreesChipsModulesListingAndRecorder) {
  sim_t* sim = fake_sim_new();
  recording_chip_add(sim, "r");
  // The module, its path and its symbols come from the heap because the simulator owns them once
  // the module is appended; the test must not free them itself.
  plugged_module_t* m = (plugged_module_t*)calloc(1, sizeof(plugged_module_t));
  m->path = strdup("x.mod");
  m->symbols = (module_symbol_t*)calloc(1, sizeof(module_symbol_t));
  m->symbol_count = 1;
  sim_append_module(sim, m);
  sim->listing_line_count = 2;
  sim->listing_lines = (char**)calloc(2, sizeof(char*));
  // Entry 0 stays null from calloc, so the release also meets a listing line without text.
  sim->listing_lines[1] = strdup("line");
  sim->text_buffer = (char*)malloc(10);
  sim_recorder_create(sim);
  EXPECT_EQ(sim_get_next_module(sim, nullptr), m);
  sim_quit(sim);  // the sanitizer build reports anything left behind
}

TEST(SimInit, NoneWhileDefinitionsAreMissing) {
  EXPECT_EQ(sim_init("x.vcd", nullptr, nullptr), nullptr);
  EXPECT_NE(calcdef_last_error()[0], 0);
}

}  // namespace
