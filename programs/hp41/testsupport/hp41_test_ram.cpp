/*
 * Runs a simulated calculator for tests and sends its RAM writes through a function that can
 * refuse one chosen register. The constructor copies the simulator's operation table, replaces the
 * write entry in the copy and connects host callbacks that count calls or report a key state.
 * Program bytes go into registers from the curtain down. The refused register and the saved write
 * function are file-wide, so all machines share them.
 */
#include "programs/hp41/testsupport/hp41_test_ram.h"

#include <cstdlib>

#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"

namespace {

int failing_register = -1;
bool (*nut_write)(sim_t*, int, const uint64_t*) = nullptr;

bool write_or_fail(sim_t* sim, int address, const uint64_t* value) {
  if (address == failing_register) return false;
  return nut_write(sim, address, value);
}

void release(void* owner) { ((hp41_test_machine_t*)owner)->key_releases++; }
bool held(void* owner) { return ((hp41_test_machine_t*)owner)->key_held; }
void changed(void* owner) { ((hp41_test_machine_t*)owner)->memory_changes++; }

}  // namespace

hp41_test_machine_t::hp41_test_machine_t() {
  sim = nut_test_sim(PLATFORM_COCONUT);
  sim_create_ram(sim, 0, 16);
  sim_create_ram(sim, HP41_MAIN_FIRST, HP41_MAIN_MAX);
  ops = *sim->ops;
  // Must be read before the table is switched: afterwards this entry would be write_or_fail
  // itself, which would then call itself without end.
  nut_write = sim->ops->write_ram;
  ops.write_ram = write_or_fail;
  sim->ops = &ops;
  failing_register = -1;
  host.release_all_keys = release;
  host.key_held = held;
  host.memory_changed = changed;
  calc.sim = sim;
  calc.owner = this;
  calc.host = &host;
}

hp41_test_machine_t::~hp41_test_machine_t() {
  failing_register = -1;
  sim_quit(sim);
}

void hp41_test_machine_t::set(int reg, uint64_t value) { sim_write_unchecked_ram(sim, reg, &value); }

uint64_t hp41_test_machine_t::get(int reg) const { return sim_ram_value(sim, reg); }

// The first byte of each seven becomes the highest. With a curtain of 0x100 and 14 bytes,
// registers 0xFF and 0xFE are filled, end is 0xFE and the chain register gets 0x1000FE.
void hp41_test_machine_t::set_stream(int curtain, const std::vector<uint8_t>& stream) {
  int regs = (int)(stream.size() / 7);
  for (int i = 0; i < regs; i++) {
    uint64_t v = 0;
    for (int k = 0; k < 7; k++) v = (v << 8) | stream[(size_t)(7 * i + k)];
    set(curtain - 1 - i, v);
  }
  int end = curtain - regs;
  set(HP41_REG_CHAIN, (uint64_t)end | ((uint64_t)curtain << 12));
}

void hp41_test_machine_t::set_empty(int curtain) { set_stream(curtain, hp41_hex("00 00 00 00 C0 00 2D")); }

std::vector<uint64_t> hp41_test_machine_t::image() const {
  std::vector<uint64_t> out;
  for (int r = 0; r < HP41_REGISTERS; r++) out.push_back(get(r));
  return out;
}

void hp41_test_machine_t::fail_writes_at(int reg) { failing_register = reg; }

std::vector<uint8_t> hp41_hex(const std::string& text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < text.size() + 1;) {
    while (i < text.size() && text[i] == ' ') i++;
    // Trailing blanks lead here with no digits left; without this exit an empty string would be
    // converted and add a zero byte.
    if (i + 1 >= text.size() + 0 && i >= text.size()) break;
    out.push_back((uint8_t)strtoul(text.substr(i, 2).c_str(), nullptr, 16));
    i += 2;
  }
  return out;
}
