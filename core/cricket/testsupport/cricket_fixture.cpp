#include "core/cricket/testsupport/cricket_fixture.h"

#include <cstdio>

#include "core/cricket/testsupport/cricket_asm.h"
#include "core/sim/sim_init.h"
#include "core/calcdef/testsupport/vcd_builder.h"

namespace {

void on_display(void* data, int count, const uint64_t* words) {
  cricket_fixture_t* fx = (cricket_fixture_t*)data;
  fx->display.assign(words, words + count);
  fx->display_count++;
}

// Both clocks read the fixture at each call, so a changed wall or monotonic value counts from the
// next read.
double fake_wall(void* data) { return ((cricket_fixture_t*)data)->wall; }
double fake_monotonic(void* data) { return ((cricket_fixture_t*)data)->monotonic; }

}  // namespace

bool cricket_open(cricket_fixture_t* fx, const char* source, const cricket_options_t& options) {
  cricket_program_t program;
  if (!cricket_assemble(source, &program)) {
    fprintf(stderr, "%s\n", program.error.c_str());
    return false;
  }
  std::vector<vcd_word_t> words;
  for (const cricket_rom_word_t& w : program.words) words.push_back({w.address, w.word});
  vcd_builder_t b;
  // 3200 instructions per second, as in frozen mode.
  vcd_begin(&b, "cricket", "cricket", "01", 3200.0 * 48, options.variant);
  vcd_chip(&b, "cricket_act", "cpu");
  vcd_rom_words(&b, options.rom_base, options.rom_size, words);
  if (!options.calcdef_xml.empty()) vcd_xml(&b, options.calcdef_xml);
  fx->definition = vcd_text(&b);
  fx->sim = sim_init_memory("test.vcd", fx->definition.data(), fx->definition.size(), on_display, fx);
  if (!fx->sim) {
    fprintf(stderr, "definition refused\n%s\n", fx->definition.c_str());
    return false;
  }
  fx->st = cricket_state_of(fx->sim);
  return fx->st != nullptr;
}

// Also works on a fixture whose opening failed, and leaves it ready to be opened again.
void cricket_close(cricket_fixture_t* fx) {
  if (fx->sim) sim_quit(fx->sim);
  *fx = cricket_fixture_t{};
}

void cricket_fake_clock(cricket_fixture_t* fx, double wall, double monotonic) {
  fx->wall = wall;
  fx->monotonic = monotonic;
  fx->clock = {fake_wall, fake_monotonic, fx};
  cricket_set_host_clock(fx->sim, &fx->clock);
}

void cricket_advance(cricket_fixture_t* fx, int64_t n) {
  if (!sim_running(fx->sim)) sim_start(fx->sim);
  sim_advance(fx->sim, n);
}

void cricket_set_reg(uint8_t* reg, uint64_t value) {
  // Digit 0 is the low nibble: 0x123 gives reg[0] = 3, reg[1] = 2, reg[2] = 1, and bits above the
  // top digit are dropped.
  for (int i = 0; i < CRICKET_DIGITS; i++) reg[i] = (uint8_t)((value >> (4 * i)) & 15);
}

uint64_t cricket_get_reg(const uint8_t* reg) {
  uint64_t v = 0;
  for (int i = CRICKET_DIGITS - 1; i >= 0; i--) v = (v << 4) | (reg[i] & 15u);
  return v;
}
