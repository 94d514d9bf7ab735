/*
 * Supplies a processor that executes no code: a step only moves the program counter and the cycle
 * count, and its chip logs the events it receives. While a counting_family_scope_t lives, opening
 * a calculator goes through counting_sim_maker and so gets this processor. The other helpers write
 * the definition texts and temporary files that such calculators are opened from. The event log is
 * one global list, emptied when a scope begins, so simulators alive together write into the same
 * log.
 */
#include "instance/testsupport/counting_family.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "core/chips/chip.h"
#include "core/sim/processor_ops.h"
#include "core/sim/sim_init.h"
#include "core/calcdef/testsupport/vcd_builder.h"
#include "core/util/diagnostics.h"
#include "skins/kml_skin.h"

std::vector<counting_event_t> counting_events;

namespace {

const register_descriptor_t counting_registers[] = {
    {"pc", 16, 1, 8, offsetof(counting_cpu_t, pc), 2, nullptr, nullptr, 0},
    {"inst_state", 1, 1, 2, offsetof(counting_cpu_t, inst_state), 1, nullptr, nullptr, 0},
    {"awake", 1, 1, 2, offsetof(counting_cpu_t, awake), 1, nullptr, nullptr, 0},
};

int counting_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data) {
  counting_events.push_back(counting_event_t{sim->cycle_count, event, arg1, arg2});
  return 0;
}

const chip_descriptor_t counting_descriptor = {
    "Counting CPU", CHIP_KIND_UNKNOWN, (int32_t)(sizeof counting_registers / sizeof counting_registers[0]),
    counting_registers, counting_event};

const processor_ops_t* counting_ops_for(uint32_t arch);

bool counting_new(sim_t* sim) {
  // The simulator arrives with the plain table given to sim_init_with_ops. It is exchanged here
  // for the entry of its architecture, which carries that family's key and break facts.
  sim->ops = counting_ops_for(sim->arch);
  counting_cpu_t* cpu = (counting_cpu_t*)alloc_zeroed(sizeof(counting_cpu_t));
  cpu->awake = 1;
  install_chip_record(sim, nullptr, &counting_descriptor, cpu);
  return true;
}

void counting_free(sim_t*) {}

bool counting_step(sim_t* sim) {
  counting_cpu_t* cpu = counting_cpu(sim);
  // With idle_from at 100, the step that begins at cycle 100 is the first idle one; the flag makes
  // every step idle regardless of the count.
  bool idle = cpu->in_idle_loop || (cpu->idle_from && sim->cycle_count >= cpu->idle_from);
  // A negative idle address means there is no idle loop to sit in, so the program counter just
  // keeps walking.
  if (idle && sim->idle_address >= 0) cpu->pc = (uint16_t)sim->idle_address;
  // The cycle is noted before the count goes up, so it is the one at which the step began. A
  // normal walk that passes the address in bank 0 is noted too.
  if (sim->idle_address >= 0 && cpu->pc == sim->idle_address && sim->idle_bank == 0)
    sim->idle_seen_at = (int64_t)sim->cycle_count;
  sim->cycle_count++;
  uint16_t loop = cpu->loop_length ? cpu->loop_length : 4096;
  // With a loop length of 3 the counter runs 0, 1, 2, 0. An idle step also moves on by one here,
  // and the next idle step puts it back.
  cpu->pc = (uint16_t)((cpu->pc + 1) % loop);
  return true;
}

// ROM writes are accepted and dropped, and reads give 0 at every address, because no step looks at
// the ROM.
bool counting_rom(sim_t*, uint8_t, uint32_t, const rom_word_t*) { return true; }
bool counting_read_rom(sim_t*, uint8_t, uint32_t, rom_word_t* word) {
  *word = 0;
  return true;
}
bool counting_ram(sim_t*, int, int) { return true; }
bool counting_boundary(sim_t*) { return true; }
int counting_max_rom(sim_t*) { return 4096; }

// Cycle and instruction share one step function, so an instruction takes exactly one cycle and
// every stop is at an instruction boundary. Operations not set here stay null or zero.
const processor_ops_t counting_ops = [] {
  processor_ops_t ops = {};
  ops.new_processor = counting_new;
  ops.free_processor = counting_free;
  ops.execute_cycle = counting_step;
  ops.execute_instruction = counting_step;
  ops.write_rom = counting_rom;
  ops.read_rom = counting_read_rom;
  ops.create_ram = counting_ram;
  ops.at_instruction_boundary = counting_boundary;
  ops.get_max_rom_addr = counting_max_rom;
  return ops;
}();

// The counting processor stands in for every architecture, each with that
// family's own facts about keys, device breaks and the machine it runs.
const processor_ops_t* counting_ops_for(uint32_t arch) {
  // The table is built on the first call and lives until the program ends, so simulators can keep
  // pointers into it. An architecture without a registered family keeps the plain counting
  // operations.
  static const auto table = [] {
    std::array<processor_ops_t, ARCH_COUNT> t;
    for (uint32_t a = 0; a < ARCH_COUNT; a++) {
      t[a] = counting_ops;
      if (const processor_ops_t* family = sim_lookup_processor(a)) {
        t[a].device_break_mask = family->device_break_mask;
        t[a].keys_to_processor = family->keys_to_processor;
        t[a].hp75_machine = family->hp75_machine;
      }
    }
    return t;
  }();
  return arch < ARCH_COUNT ? &table[arch] : &counting_ops;
}

int file_counter;

}  // namespace

const processor_ops_t* counting_family_ops() { return &counting_ops; }

// Relies on the processor's record being the first chip of the simulator, and on that simulator
// having been made by this family; the cast checks neither.
counting_cpu_t* counting_cpu(sim_t* sim) { return (counting_cpu_t*)sim->first_chip->data; }

sim_t* counting_sim_maker(const char* path, sim_display_fn display, void* data) {
  return sim_init_with_ops(path, &counting_ops, display, data);
}

test_definition_t::test_definition_t(const std::string& text) {
  std::filesystem::path dir = std::filesystem::temp_directory_path();
  char name[64];
  // The random number is drawn once per process and keeps test processes running side by side
  // apart; the counter separates files within one process.
  static const unsigned run = std::random_device{}();
  snprintf(name, sizeof name, "vl_calc_%08x_%d.vcd", run, file_counter++);
  path = (dir / name).string();
  FILE* f = fopen(path.c_str(), "wb");
  if (f) {
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }
}

test_definition_t::~test_definition_t() { remove(path.c_str()); }

std::string counting_definition(const char* arch, const char* platform, const char* model, double clock_hz,
                                int keys, const std::string& extra, uint32_t arch_variant) {
  static const struct {
    const char* arch;
    const char* cpu;
  } cpus[] = {{"classic", "classic_ctc"}, {"woodstock", "woodstock_act"}, {"cricket", "cricket_act"},
              {"nut", "nut_cpu"},         {"capricorn", "capricorn_cpu"}};
  // An architecture that is not in the table gets the Nut processor chip.
  const char* cpu = "nut_cpu";
  for (const auto& c : cpus)
    if (std::string(c.arch) == arch) cpu = c.cpu;
  vcd_builder_t b;
  vcd_begin(&b, arch, platform, model, clock_hz, arch_variant);
  vcd_chip(&b, cpu, "cpu");
  // One ROM word: a calculator opened from a skin needs firmware (the HP-75
  // reads its own from its ROM folder).
  const uint16_t firmware[1] = {0};
  if (std::string(arch) != "capricorn") vcd_rom(&b, 0, 16, firmware, 1);
  if (!extra.empty()) vcd_xml(&b, extra);
  if (keys > 0) {
    std::string xml = "<keyboard>";
    // Key 3 gets user code 3 and hardware code 19, which is 0x13 written in decimal.
    for (int k = 1; k <= keys; k++)
      xml += "<key user_keycode=\"" + std::to_string(k) + "\" hw_keycode=\"" + std::to_string(0x10 + k) + "\"/>";
    xml += "</keyboard>";
    vcd_xml(&b, xml);
  }
  return vcd_text(&b);
}

// The maker that was in force is kept and put back at the end, so nested scopes must end in
// reverse order.
counting_family_scope_t::counting_family_scope_t() : previous(calc_set_sim_maker(counting_sim_maker)) {
  counting_events.clear();
}

counting_family_scope_t::~counting_family_scope_t() { calc_set_sim_maker(previous); }

// The member order matters: the scope must be in force and the file written before the calculator
// opens. On the way out the calculator is freed first, then the file is removed and the maker
// restored.
counting_model_calc_t::counting_model_calc_t(const char* arch, const char* platform, const char* model,
                                             double clock_hz)
    : def(counting_definition(arch, platform, model, clock_hz, 4)), calc(counting_calc_open(def)) {
  if (!calc) return;
  const std::string skin = std::string("global model \"") + model + "\" end\n";
  calc->skin = kml_load_memory(skin.data(), skin.size());
}

counting_model_calc_t::~counting_model_calc_t() { calc_free(calc); }
