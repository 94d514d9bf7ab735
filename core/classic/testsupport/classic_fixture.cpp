/*
 * Drives a bare simulator for tests: open builds it and directs its display callback to the
 * fixture, load puts assembled words in ROM, run steps it and close ends it. Load and run need an
 * open fixture, which must not move in memory until close, because the simulator keeps its
 * address.
 */
#include "core/classic/testsupport/classic_fixture.h"

#include <cstdio>

#include "core/classic/testsupport/classic_asm.h"

namespace {

uint64_t test_char_gen[256];

void record_display(void* data, int count, const uint64_t* words) {
  classic_fixture_t* fx = (classic_fixture_t*)data;
  // Copies the words, so the record does not depend on the caller's buffer.
  fx->displays.emplace_back(words, words + count);
}

}  // namespace

void classic_fixture_open(classic_fixture_t* fx, uint32_t variant) {
  for (int i = 0; i < 256; i++) test_char_gen[i] = CLASSIC_TEST_GLYPH(i);
  fx->displays.clear();
  fx->sim = sim_alloc(ARCH_CLASSIC, classic_processor_ops());
  fx->sim->arch_variant = variant;
  fx->sim->char_gen = test_char_gen;
  fx->sim->display_callback = record_display;
  fx->sim->display_data = fx;
  fx->sim->ops->new_processor(fx->sim);
  fx->cpu = classic_state_of(fx->sim);
}

void classic_fixture_close(classic_fixture_t* fx) {
  if (fx->sim) sim_quit(fx->sim);
  fx->sim = nullptr;
  fx->cpu = nullptr;
}

bool classic_fixture_load(classic_fixture_t* fx, const char* source) {
  classic_program_t program;
  if (!classic_assemble(source, &program)) {
    fprintf(stderr, "%s\n", program.error.c_str());
    return false;
  }
  return classic_load_program(fx->sim, program);
}

void classic_fixture_run(classic_fixture_t* fx, int n) {
  for (int i = 0; i < n; i++) fx->sim->ops->execute_instruction(fx->sim);
}

void classic_set_reg(uint8_t* reg, uint64_t value) {
  // Digit 0 is the lowest nibble: 0x12 gives reg[0] = 2 and reg[1] = 1.
  for (int i = 0; i < DIGIT_REG_DIGITS; i++) reg[i] = (uint8_t)((value >> (4 * i)) & 15);
}

uint64_t classic_get_reg(const uint8_t* reg) {
  uint64_t v = 0;
  for (int i = DIGIT_REG_DIGITS - 1; i >= 0; i--) v = (v << 4) | reg[i];
  return v;
}
