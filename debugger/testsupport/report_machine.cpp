/*
 * Writes a small calculator definition as text, loads it as a simulator and ties a debug target to
 * it. Both ways of building a machine end in bind, which needs sim and skin_model already set.
 * guard_writes then puts guarded_write in front of the simulator's RAM write, steered by failing
 * and writes_left.
 */
#include "debugger/testsupport/report_machine.h"

#include <gtest/gtest.h>

#include "core/calcdef/testsupport/vcd_builder.h"
#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "debugger/report_lines.h"

namespace {

// File-wide because the write function is handed no owner pointer; one machine at a time can be
// guarded.
report_machine_t* guarded = nullptr;
bool (*original_write)(sim_t*, int, const uint64_t*) = nullptr;

bool guarded_write(sim_t* sim, int address, const uint64_t* value) {
  if (guarded && guarded->sim == sim) {
    // A write to a failing register does not use up the count. With writes_left at 2, two writes
    // pass (2, 1, 0) and the third fails; a negative count is never lowered.
    if (guarded->failing.count(address)) return false;
    if (guarded->writes_left == 0) return false;
    if (guarded->writes_left > 0) guarded->writes_left--;
  }
  return original_write(sim, address, value);
}

sim_t* load(const std::string& text) {
  sim_t* sim = sim_init_memory("test.vcd", text.data(), text.size(), nullptr, nullptr);
  EXPECT_NE(sim, nullptr);
  return sim;
}

}  // namespace

report_machine_t::report_machine_t(const char* platform, const char* definition_model, const char* skin,
                                   uint32_t ram) {
  vcd_builder_t b;
  nut_program_t program;
  program.words[0] = 0;
  nut_test_definition(&b, platform, definition_model, 220000.0, program, ram);
  sim = load(vcd_text(&b));
  skin_model = skin;
  bind();
}

// The caller owns the machine and must delete it.
report_machine_t* report_machine_t::classic(const char* model, uint32_t ram, uint32_t variant) {
  auto* m = new report_machine_t;
  vcd_builder_t b;
  vcd_begin(&b, "classic", "classic", model, 196000.0, variant);
  vcd_chip(&b, "classic_ctc", "ctc");
  std::vector<vcd_word_t> words = {{0, 0}};
  vcd_rom_words(&b, 0, 4096, words);
  vcd_ram(&b, 0, ram);
  m->sim = load(vcd_text(&b));
  m->skin_model = model;
  m->bind();
  return m;
}

void report_machine_t::bind() {
  host.display_text = [](void* owner) { return ((report_machine_t*)owner)->display.c_str(); };
  host.press_key = [](void* owner, int32_t code, bool pressed) {
    auto* self = (report_machine_t*)owner;
    if (!pressed) return;
    self->keys.push_back(code);
    if (self->on_key) self->on_key(code);
  };
  target.sim = sim;
  // Points into skin_model, so changing that string calls for another bind.
  target.skin_model = skin_model.c_str();
  target.owner = this;
  target.host = &host;
}

report_machine_t::~report_machine_t() {
  if (guarded == this) guarded = nullptr;
  if (sim) sim_quit(sim);
}

void report_machine_t::set_ram(int reg, uint64_t value) { ASSERT_TRUE(sim_write_unchecked_ram(sim, reg, &value)); }

uint64_t report_machine_t::ram(int reg) const {
  uint64_t v = 0;
  EXPECT_TRUE(sim_read_ram(sim, reg, &v)) << reg;
  return v;
}

void report_machine_t::set_named(const char* name, uint64_t value) {
  ASSERT_TRUE(named_register_store(sim, sim->first_chip, name, value)) << name;
}

uint64_t report_machine_t::named(const char* name) const {
  uint64_t v = 0;
  EXPECT_TRUE(named_register_value(sim, sim->first_chip, name, &v)) << name;
  return v;
}

void report_machine_t::guard_writes() {
  // Works on a copy, so the table the simulator came with stays unchanged. Call this once per
  // machine: a second call would save guarded_write as the original and make it call itself.
  ops = *sim->ops;
  original_write = sim->ops->write_ram;
  ops.write_ram = guarded_write;
  sim->ops = &ops;
  guarded = this;
}
