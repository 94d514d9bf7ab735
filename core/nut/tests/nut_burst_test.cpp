// The burst path (sim_advance through the burst slot) against the single-step
// path (slot 4, one word at a time) on an HP-41-style definition with its
// Coconut LCD, and on the processor alone: registers, RAM, flags, cycle
// counts, the LCD and every display hand-over with its cycle count agree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/chips/chip.h"
#include "core/nut/blinky_infrared.h"
#include "core/debug/breakpoint.h"
#include "core/nut/coconut_lcd.h"
#include "core/nut/helios_printer.h"
#include "core/nut/hyster_card_reader.h"
#include "core/nut/phineas_clock.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_bench_program.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/nut/voyager_lcd.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "core/testsupport/handover_log.h"
#include "core/testsupport/quiet_stdout.h"
#include "core/calcdef/testsupport/vcd_builder.h"

namespace {

struct side_t {
  sim_t* sim = nullptr;
  std::vector<handover_t> handovers;
  // Hand-overs whose words differ from words made afresh from the LCD's
  // registers (counted only where the test asks for it).
  bool check_words = false;
  int stale_handovers = 0;
  // What the hand-overs said of their words against the previous one's, and
  // how often that did not hold.
  display_claims_t claims;
  int false_claims = 0;
  // Printed line records with the cycle count at which each came.
  std::vector<std::pair<uint64_t, std::vector<uint8_t>>> printed;
  ~side_t() { sim_quit(sim); }
};

// The display word of LCD position i made directly from the chip's registers.
uint64_t lcd_word_of(const coconut_lcd_t* lcd, const uint64_t* chargen, int i) {
  if (!lcd->enable) return 0;
  uint64_t word = chargen ? chargen[(lcd->c[i] & 1) * 64 + (lcd->b[i] & 3) * 16 + (lcd->a[i] & 15)] : 0;
  static const uint64_t punctuation[4] = {0, 1u << 14, 1u << 14 | 1u << 16, 1u << 14 | 1u << 15};
  word |= punctuation[lcd->b[i] >> 2];
  if ((lcd->ann >> i) & 1) word |= 1u << 17;
  return word;
}

// The display word of Voyager LCD digit r made directly from the segment map
// and the stored RAM registers.
uint64_t voyager_word_of(const voyager_lcd_t* lcd, const nut_cpu_t* cpu, int r) {
  if (!lcd->enable || (lcd->blink && !lcd->blink_state)) return 0;
  uint64_t word = 0;
  for (int i = 0; i < VOYAGER_LCD_SEGMENTS; i++) {
    const voyager_segment_t& seg = lcd->map[r][i];
    if (seg.present && ((cpu->ram[seg.reg][seg.bit / 4] >> (seg.bit % 4)) & 1)) word |= i == 9 ? 1u << 17 : 1u << i;
  }
  return word;
}

void record_handover(void* data, int count, const uint64_t* words) {
  side_t* s = (side_t*)data;
  std::vector<uint64_t> now(words, words + count);
  if (!s->claims.check(s->handovers, s->sim->display_changed, now)) s->false_claims++;
  s->handovers.push_back({s->sim->cycle_count, std::move(now)});
  if (!s->check_words) return;
  const nut_cpu_t* cpu = nut_cpu_of_sim(s->sim);
  const chip_t* chip = cpu->lcd_chip;
  if (chip->descriptor->kind == CHIP_KIND_VOYAGER_LCD) {
    for (int r = 0; r < VOYAGER_LCD_DIGITS && r < count; r++)
      if (words[r] != voyager_word_of((const voyager_lcd_t*)chip->data, cpu, r)) {
        s->stale_handovers++;
        return;
      }
    return;
  }
  const coconut_lcd_t* lcd = (const coconut_lcd_t*)chip->data;
  for (int i = 0; i < COCONUT_LCD_CHARS && i < count; i++)
    if (words[COCONUT_LCD_CHARS - 1 - i] != lcd_word_of(lcd, s->sim->char_gen, i)) {
      s->stale_handovers++;
      return;
    }
}

// A character generator of distinct patterns: code k shows k + 1.
std::string test_chargen_xml() {
  std::string xml = "<chargen type=\"segment\" count=\"14\">";
  for (int code = 0; code < 128; code++) {
    std::string pattern;
    for (int bit = 0; bit < 14; bit++) pattern += ((code + 1) >> bit) & 1 ? (char)('a' + bit) : '.';
    xml += "<char id=\"" + std::to_string(code) + "\">" + pattern + "</char>";
  }
  return xml + "</chargen>";
}

// An HP-41-style calculator (with_lcd, optionally with a character
// generator) or the processor alone.
bool open_side(side_t* s, const nut_program_t& program, bool with_lcd, bool with_chargen = false) {
  if (!with_lcd) {
    s->sim = nut_test_sim(PLATFORM_COCONUT);
    s->sim->ops->create_ram(s->sim, 0, 16);
    return nut_program_load(s->sim, 0, program);
  }
  vcd_builder_t b;
  nut_test_definition(&b, "coconut", "41cx", 6300.0, program, 16);
  vcd_chip(&b, "coconut_lcd", "coconut_lcd_0");
  if (with_chargen) vcd_chip_xml(&b, test_chargen_xml());
  std::string text = vcd_text(&b);
  s->sim = sim_init_memory("burst.vcd", text.data(), text.size(), record_handover, s);
  return s->sim != nullptr;
}

nut_cpu_t* cpu_of(side_t* s) { return nut_cpu_of_sim(s->sim); }

// Every register of every chip after the processor, read through the chips'
// register descriptors.
void expect_same_chip_registers(side_t* x, side_t* y, const char* where) {
  chip_t* a = x->sim->first_chip->next;
  chip_t* b = y->sim->first_chip->next;
  for (; a && b; a = a->next, b = b->next) {
    const chip_descriptor_t* d = a->descriptor;
    ASSERT_EQ(d, b->descriptor) << where;
    for (int r = 0; r < d->register_count; r++)
      for (int e = 0; e < d->registers[r].element_count; e++) {
        uint64_t va = 0, vb = 0;
        ASSERT_EQ(chip_register_get(x->sim, a, r, e, &va), chip_register_get(y->sim, b, r, e, &vb));
        ASSERT_EQ(va, vb) << where << ": " << d->name << " " << d->registers[r].name << "[" << e << "]";
      }
  }
  ASSERT_EQ(a, b) << where;  // both lists end together
}

void record_printed(sim_t* sim, chip_t* chip, void* data, void* buffer) {
  side_t* s = (side_t*)data;
  const uint8_t* record = (const uint8_t*)buffer;
  uint32_t columns;
  memcpy(&columns, record + 4, 4);
  s->printed.push_back({sim->cycle_count, std::vector<uint8_t>(record, record + 8 + (columns > 168 ? 168 : columns))});
  free(buffer);
}

// The processor state without its pointers, compared whole, and the LCD's.
void expect_same_state(side_t* x, side_t* y, const char* where) {
  static nut_cpu_t cx, cy;
  memcpy(&cx, cpu_of(x), sizeof cx);
  memcpy(&cy, cpu_of(y), sizeof cy);
  for (nut_cpu_t* c : {&cx, &cy}) {
    c->chip = c->lcd_chip = c->clock_chip = c->printer_chip = c->card_reader_chip = nullptr;
    c->hepax_chip = c->infrared_chip = nullptr;
    c->counting_clock = nullptr;
    memset(c->pages, 0, sizeof c->pages);
    // The list of chips that take step events is a cache that only the
    // single-step path fills when the LCD is the only chip.
    c->step_list_changes = 0;
    c->step_list_valid = false;
    c->step_chip_count = 0;
    memset(c->step_chips, 0, sizeof c->step_chips);
    c->select_listeners = false;
    // Only the burst reads it, after clearing it itself.
    c->bus_touched = false;
    // Unique to each processor.
    c->op_kind_generation = 0;
  }
  ASSERT_EQ(memcmp(&cx, &cy, sizeof cx), 0) << where << " at pc " << cpu_of(x)->pc << "/" << cpu_of(y)->pc;
  ASSERT_EQ(x->sim->cycle_count, y->sim->cycle_count) << where;
  expect_same_chip_registers(x, y, where);
  if (testing::Test::HasFatalFailure()) return;
  ASSERT_EQ(x->sim->idle_seen_at, y->sim->idle_seen_at) << where;
  ASSERT_EQ(x->sim->quiet_until, y->sim->quiet_until) << where;
  ASSERT_EQ(memcmp(x->sim->display_words, y->sim->display_words, sizeof x->sim->display_words), 0) << where;
  chip_t* lcd = cpu_of(x)->lcd_chip;
  if (lcd && lcd->descriptor->kind == CHIP_KIND_COCONUT_LCD) {
    // Each side has its own definition and so its own character generator.
    coconut_lcd_t lx, ly;
    memcpy(&lx, lcd->data, sizeof lx);
    memcpy(&ly, cpu_of(y)->lcd_chip->data, sizeof ly);
    lx.built_chargen = ly.built_chargen = nullptr;
    ASSERT_EQ(memcmp(&lx, &ly, sizeof lx), 0) << where;
  }
  if (lcd && lcd->descriptor->kind == CHIP_KIND_VOYAGER_LCD) {
    ASSERT_EQ(memcmp(lcd->data, cpu_of(y)->lcd_chip->data, sizeof(voyager_lcd_t)), 0) << where;
  }
}

// An HP-41-style calculator whose first four pages hold random words.
bool open_random_side(side_t* s, uint32_t seed) {
  vcd_builder_t b;
  vcd_begin(&b, "nut", "coconut", "41cx", 6300.0);
  vcd_chip(&b, "nut_cpu", "cpu");
  for (uint32_t page = 0; page < 4; page++) {
    std::vector<vcd_word_t> words;
    for (uint32_t a = 0; a < 4096; a++) words.push_back({page * 4096 + a, (uint16_t)(test_random(&seed) & 1023)});
    vcd_rom_words(&b, page * 4096, 4096, words);
  }
  vcd_ram(&b, 0, 16);
  vcd_chip(&b, "coconut_lcd", "coconut_lcd_0");
  std::string text = vcd_text(&b);
  s->sim = sim_init_memory("burst.vcd", text.data(), text.size(), record_handover, s);
  return s->sim != nullptr;
}

// Runs both sides for `words` steps in slices of varying length, with the
// same key and flag events between slices (key codes below key_span).
void run_both(side_t* burst, side_t* single, int64_t words, uint32_t seed, int key_span = 0x80) {
  sim_start(burst->sim);
  int64_t done = 0;
  while (done < words) {
    int64_t slice = 1 + test_random(&seed) % 3000;
    if (slice > words - done) slice = words - done;
    sim_advance(burst->sim, slice);
    for (int64_t i = 0; i < slice; i++) single->sim->ops->execute_cycle(single->sim);
    done += slice;
    expect_same_state(burst, single, "after a slice");
    if (testing::Test::HasFatalFailure()) return;
    uint32_t r = test_random(&seed);
    for (side_t* s : {burst, single}) {
      chip_t* nut = cpu_of(s)->chip;
      if (r % 5 == 0) chip_event(s->sim, nut, EVENT_KEY, (int)(r >> 8) % key_span, (r >> 4) & 1, nullptr);
      if (r % 7 == 0) chip_event(s->sim, nut, EVENT_SET_FLAG, (int)(r >> 9) % 14, (r >> 5) & 1, nullptr);
    }
  }
  ASSERT_TRUE(burst->printed == single->printed);
  ASSERT_EQ(burst->false_claims, 0);
  ASSERT_EQ(single->false_claims, 0);
  ASSERT_EQ(burst->handovers.size(), single->handovers.size());
  for (size_t i = 0; i < burst->handovers.size(); i++)
    ASSERT_TRUE(burst->handovers[i] == single->handovers[i]) << "hand-over " << i;
}

// Every test runs with each burst nut_run_burst can run: the fast one
// (registers in locals) and the one through the step code.
class NutBurst : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override { nut_select_fast_burst(GetParam()); }
  void TearDown() override { nut_select_fast_burst(true); }  // the default
};

INSTANTIATE_TEST_SUITE_P(Bursts, NutBurst, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Fast" : "StepCode"; });

TEST_P(NutBurst, BenchProgramMatchesSingleSteps) {
  for (bool with_lcd : {true, false}) {
    side_t x, y;
    ASSERT_TRUE(open_side(&x, nut_bench_program_assemble(), with_lcd));
    ASSERT_TRUE(open_side(&y, nut_bench_program_assemble(), with_lcd));
    run_both(&x, &y, 1000000, 11);
    if (with_lcd) {
      EXPECT_GT(x.handovers.size(), 1000u);
    }
  }
}

// A ROM word written with bits above the ten a word holds keeps its ten
// bits: read back so, and run so by the bursts as by single steps.
TEST_P(NutBurst, RomWordsAboveTenBitsKeepTheirTenBits) {
  side_t x, y;
  ASSERT_TRUE(open_side(&x, nut_bench_program_assemble(), false));
  ASSERT_TRUE(open_side(&y, nut_bench_program_assemble(), false));
  for (side_t* s : {&x, &y}) {
    const rom_word_t wide[] = {0xFC00, 0x0400 | 0x1AE};  // nop and a=a-1 w with high bits
    for (uint32_t i = 0; i < 2; i++) ASSERT_TRUE(s->sim->ops->write_rom(s->sim, 0, i, &wide[i]));
    rom_word_t back = 0;
    ASSERT_TRUE(s->sim->ops->read_rom(s->sim, 0, 1, &back));
    EXPECT_EQ(back, 0x1AE);
  }
  run_both(&x, &y, 20000, 5);
}

// Random words: peripheral selects, sleep, tones and missing registers
// included; the diagnostics go to the null device.
TEST_P(NutBurst, RandomRomMatchesSingleSteps) {
  quiet_stdout_t quiet;
  for (uint32_t seed : {5u, 77u, 901u}) {
    side_t x, y;
    ASSERT_TRUE(open_random_side(&x, seed));
    ASSERT_TRUE(open_random_side(&y, seed));
    run_both(&x, &y, 400000, seed + 1);
  }
}

nut_program_t assemble(const std::string& text, uint32_t origin) {
  nut_program_t program;
  std::string error;
  EXPECT_TRUE(nut_assemble(text, origin, &program, &error)) << error;
  return program;
}

// Words into a bank of a side's ROM (the page records are made as needed).
void write_words(side_t* s, int bank, const nut_program_t& program) {
  for (const auto& [address, word] : program.words) {
    rom_word_t w = word;
    ASSERT_TRUE(s->sim->ops->write_rom(s->sim, (uint8_t)bank, address, &w));
  }
}

// Page 1 has two banks with different words at the same addresses; the
// program switches the page's bank from inside it and goes on in the other
// bank at the next word. The bank selects are literal words: 0x180 selects
// bank 1 (ENBANK2), 0x100 bank 0 (ENBANK1).
TEST_P(NutBurst, BankSwitchInsideThePageMatchesSingleSteps) {
  const nut_program_t page0 = assemble(R"(
          set hex
          golong loop
          .org 0x019C   // the model's idle address, noted on each pass
    loop: a=a+1 x
          gosub 0x0800  // a call to a 0 word returns at once
          golong 0x1000
  )", 0);
  const nut_program_t bank0 = assemble(R"(
          .word 0x180   // to bank 1: the next word comes from there
          c=c-1 w       // reached only with bank 0 still shown
          golong 0x0001
          b=a w         // 0x1004: after the return to bank 0
          ? a<c x
          ?c golong 0x0001
          c=c+1 m
          golong 0x0001
  )", 0x1000);
  const nut_program_t bank1 = assemble(R"(
          c=0 w
          c=c+1 x       // 0x1001
          c=c+1 x
          .word 0x100   // back to bank 0
          a=0 w         // reached only with bank 1 still shown
          golong 0x0001
  )", 0x1000);
  side_t x, y;
  for (side_t* s : {&x, &y}) {
    ASSERT_TRUE(open_side(s, page0, true));
    write_words(s, 0, bank0);
    write_words(s, 1, bank1);
  }
  run_both(&x, &y, 1000000, 21);
  // Both banks ran: B took A's count, and C counted in bank 1.
  EXPECT_NE(nut_test_digits(cpu_of(&x)->b), 0u);
  EXPECT_NE(nut_test_digits(cpu_of(&x)->a), 0u);
  EXPECT_EQ(cpu_of(&x)->active_bank[1], 0);
  EXPECT_GT(x.sim->idle_seen_at, 0);
}

// A program in a writable page writes the word it jumps to next (WROM:
// address in C digits 6..3, word in digits 2..0), alternating between two
// operations, so each pass runs a word written since the page was last read.
TEST_P(NutBurst, WritesIntoTheRunningPageMatchSingleSteps) {
  // The two words written: a=a+1 w (0x16E) and c=c+1 w (0x22E).
  ASSERT_EQ(nut_enc_arith(11, 3), 0x16E);
  ASSERT_EQ(nut_enc_arith(17, 3), 0x22E);
  const nut_program_t page0 = assemble("golong 0x2000", 0);
  const nut_program_t page2 = assemble(R"(
    start:  ? s=1 1
            ?c goto second
            s=1 1
            c=0 w
            pt= 6
            lc 2; lc 0; lc 1; lc 0
            ldi 0x16E
            wrrom
            golong 0x2010
    second: s=0 1
            c=0 w
            pt= 6
            lc 2; lc 0; lc 1; lc 0
            ldi 0x22E
            .word 0x040   // wrrom
            golong 0x2010
            .org 0x2010
            nop
            golong start
  )", 0x2000);
  side_t x, y;
  for (side_t* s : {&x, &y}) {
    ASSERT_TRUE(open_side(s, page0, true));
    ASSERT_TRUE(s->sim->ops->create_page(s->sim, 0, 2, true, nullptr));
    ASSERT_TRUE(s->sim->ops->set_rom_write_enable(s->sim, 0, 0x2000, true));
    write_words(s, 0, page2);
  }
  run_both(&x, &y, 1000000, 33);
  // Both written words ran about equally often.
  uint64_t a = nut_test_digits(cpu_of(&x)->a), c = nut_test_digits(cpu_of(&x)->c);
  EXPECT_GT(a, 1000u);
  EXPECT_GT(c, 0u);
}

// A peripheral whose register reads switch the running page to its other
// bank, so that the word after a data-register read comes from there; on
// every 64th read it also sleeps the processor (a key wakes it again).
bool switch_bank_on_read(chip_t* cpu_chip, int reg, int pf_addr) {
  nut_cpu_t* cpu = (nut_cpu_t*)cpu_chip->data;
  nut_select_bank(cpu, 0, cpu->active_bank[0] ? 0 : 1);
  if (++cpu->g[0] % 64 == 0) cpu->awake = 0;
  return true;
}

// The read and select words are literal: 0x130 ldi, 0x270 sel ram, 0x3F0 sel
// pfad, 0x078 c=reg 1 (register 0x201 does not exist, so the peripheral
// alone answers).
TEST_P(NutBurst, PeripheralHandlerThatSwitchesBanksMatchesSingleSteps) {
  const nut_program_t bank0 = assemble(R"(
          .word 0x130; .word 0x200   // ldi 0x200
          .word 0x270                // sel ram
          .word 0x130; .word 0x0AA   // ldi 0x0AA
          .word 0x3F0                // sel pfad
    loop: .word 0x078                // c=reg 1: the next word is in the other bank
          a=a+1 x
          goto loop
  )", 0);
  const nut_program_t bank1 = assemble(R"(
          .org 6
          .word 0x078
          b=a w
          c=c+1 m
          golong 0x0006
  )", 0);
  side_t x, y;
  for (side_t* s : {&x, &y}) {
    ASSERT_TRUE(open_side(s, bank0, true));
    write_words(s, 1, bank1);
    ASSERT_TRUE(nut_pf_attach(cpu_of(s), 0xAA, switch_bank_on_read, nullptr, nullptr));
  }
  run_both(&x, &y, 1000000, 41, 0x20);
  // Words of both banks ran: A counted in bank 0, B took it in bank 1.
  EXPECT_NE(nut_test_digits(cpu_of(&x)->a), 0u);
  EXPECT_NE(nut_test_digits(cpu_of(&x)->b), 0u);
}

// A wait of more than a display refresh period (about 40 steps).
const char* const delay_routine = R"(
    delay: pt= 13
    wait: dec pt
          ? pt= 0
          ?nc goto wait
          rtn
)";

// How often the words of one hand-over differ from those of the one before.
size_t word_changes(const side_t& s) {
  size_t changes = 0;
  for (size_t i = 1; i < s.handovers.size(); i++) changes += s.handovers[i].words != s.handovers[i - 1].words;
  return changes;
}

// With a chip that takes every step's event (the infrared printer's
// interface) beside the LCD, every step goes through the chips' events and
// the step body: the same on both paths, the display hand-overs included.
TEST_P(NutBurst, ChipsWithStepEventsMatchSingleSteps) {
  side_t x, y;
  for (side_t* s : {&x, &y}) {
    ASSERT_TRUE(open_side(s, nut_bench_program_assemble(), true));
    ASSERT_NE(blinky_create(s->sim, nullptr, CHIP_KIND_BLINKY, 0, 0), nullptr);
  }
  run_both(&x, &y, 300000, 41);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(cpu_of(&x)->step_chip_count, 2);  // the LCD and the interface take step events
  EXPECT_GT(x.handovers.size(), 1000u);
}

// The pause instructions of the CE variant (0x018 a second's worth of steps,
// 0x118 as many as C's low digits ask), as literal words: the steps of a
// pause go through the step body, and the loop resumes after them.
TEST_P(NutBurst, PausesMatchSingleSteps) {
  const nut_program_t program = assemble(R"(
          nop
    loop: a=a+1 x
          .word 0x018
          c=c+1 x
          .word 0x118
          goto loop
  )", 0);
  side_t x, y;
  for (side_t* s : {&x, &y}) {
    s->sim = nut_test_sim(PLATFORM_COCONUT, 0x100);
    s->sim->instruction_rate_us = 6300e-6;
    s->sim->ops->create_ram(s->sim, 0, 16);
    ASSERT_TRUE(nut_program_load(s->sim, 0, program));
  }
  run_both(&x, &y, 200000, 31);
  ASSERT_FALSE(HasFatalFailure());
  // About 6300 steps a pass: the passes went on after the pauses, which ran.
  EXPECT_GT(nut_test_digits(cpu_of(&x)->a, 3), 20u);
  EXPECT_LT(nut_test_digits(cpu_of(&x)->a, 3), 40u);
}

// The busy-display benchmark's loop (a character into the LCD on every pass):
// every hand-over carries new words, the same at the same cycle on both paths.
TEST_P(NutBurst, BusyDisplayProgramMatchesSingleSteps) {
  side_t x, y;
  for (side_t* s : {&x, &y}) {
    ASSERT_TRUE(open_side(s, nut_busy_display_program_assemble(), true, true));
    s->check_words = true;
  }
  run_both(&x, &y, 400000, 23);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GT(x.handovers.size(), 10000u);
  EXPECT_EQ(x.stale_handovers, 0);
  EXPECT_GT(word_changes(x), 10000u);
}

// A program that writes, reads (which turns the registers) and toggles the
// LCD: every hand-over on both paths carries the words the LCD's registers
// give at that moment, also when a refresh reuses the words it made before.
// After an annunciator write and after a toggle it waits longer than a
// refresh period with the characters unchanged.
TEST_P(NutBurst, LcdHandOversShowTheRegistersAsTheyAre) {
  const nut_program_t program = assemble(std::string(R"(
          nop
          ldi 0x0FD
          sel pfad
    loop: c=c+1 w
          reg=c 0
          a=a+1 w
          ? s=1 2       // every other pass writes the annunciators
          ?c goto ann
          s=1 2
          c=c+c w
          reg=c 7
          goto next
    ann:  s=0 2
          ac ex x       // A's count as the annunciators
          data=c
          ac ex x
          gosub delay
    next: c=reg 6
          reg=c 9
          ? a#0 p       // one pass in 16 toggles the display
          ?c goto skip
          disp toggle
          gosub delay
    skip: c=reg 12      // reads turn the LCD's registers
          c=c+1 xs
          ? a<c x
          ?c goto loop
          reg=c 5
          goto loop
  )") + delay_routine, 0);
  side_t x, y;
  for (side_t* s : {&x, &y}) {
    ASSERT_TRUE(open_side(s, program, true, true));
    s->check_words = true;
  }
  {
    quiet_stdout_t quiet;  // the data registers answer beside the LCD
    run_both(&x, &y, 1000000, 45);
  }
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GT(x.handovers.size(), 10000u);
  EXPECT_EQ(x.stale_handovers, 0);
  EXPECT_EQ(y.stale_handovers, 0);
  EXPECT_GT(word_changes(x), 1000u);
  // The refreshes said which hand-overs changed nothing and which did.
  EXPECT_GT(x.claims.same, 1000);
  EXPECT_GT(x.claims.changed, 1000);
}

// Adds the time module's clock, the printer (its lines recorded) and the card
// reader to a side.
void add_timed_chips(side_t* s) {
  ASSERT_NE(phineas_create(s->sim, nullptr, CHIP_KIND_PHINEAS, 0, 0), nullptr);
  chip_t* printer = helios_create(s->sim, nullptr, CHIP_KIND_HELIOS, 0, 0);
  ASSERT_NE(printer, nullptr);
  chip_set_output(printer, record_printed, s);
  ASSERT_NE(hyster_create(s->sim, nullptr, CHIP_KIND_HYSTER, 0, 0), nullptr);
}

// The HP-41 with the chips that need time beside the LCD: the time module's
// clock counting steps, the printer and the card reader (which take no step
// events), on random words that select their peripherals and on a program
// that prints a line every 16 passes (bytes sent to peripheral 9, 0xE0
// prints), with and without the LCD.
TEST_P(NutBurst, ClockPrinterAndCardReaderMatchSingleSteps) {
  for (uint32_t seed : {19u, 604u}) {
    side_t x, y;
    for (side_t* s : {&x, &y}) {
      ASSERT_TRUE(open_random_side(s, seed));
      add_timed_chips(s);
    }
    {
      quiet_stdout_t quiet;
      run_both(&x, &y, 400000, seed + 3);
    }
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(cpu_of(&x)->counting_clock, nullptr);
  }
  const nut_program_t printing = assemble(R"(
          nop
    loop: a=a+1 x
          ac ex x
          selpf 9
          .word 0x007   // send C digits 1..0
          ac ex x
          ? a#0 p       // one pass in 16 ends the line
          ?c goto loop
          ldi 0x0E0
          selpf 9
          .word 0x007
          goto loop
  )", 0);
  for (bool with_lcd : {true, false}) {
    side_t x, y;
    for (side_t* s : {&x, &y}) {
      ASSERT_TRUE(open_side(s, printing, with_lcd));
      add_timed_chips(s);
    }
    run_both(&x, &y, 1000000, 71);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(x.printed.size(), 100u);
  }
}

// A breakpoint stops the burst before the marked word; one on a word never
// reached changes nothing.
// Sets the breakpoints and runs; the run stops once, before the word at `pc`.
void expect_stop_at(side_t* s, std::initializer_list<uint32_t> breakpoints, int64_t words, uint32_t pc) {
  for (uint32_t address : breakpoints) sim_set_breakpoint(s->sim, address);
  sim_start(s->sim);
  sim_advance(s->sim, words);
  EXPECT_FALSE(sim_running(s->sim));
  EXPECT_EQ(cpu_of(s)->pc, pc);
  EXPECT_EQ(s->sim->debugger_stops, 1u);
}

TEST_P(NutBurst, BreakpointsStopTheBurstBeforeTheWord) {
  side_t x;
  ASSERT_TRUE(open_side(&x, nut_bench_program_assemble(), true));
  expect_stop_at(&x, {0xF000, 3}, 1000, 3);
}

// A burst that has run through a page without breakpoints still stops at one
// in the page a jump takes it to, also when the jump comes many words later,
// and a breakpoint in a page the program never enters changes nothing.
TEST_P(NutBurst, BreakpointsInAnotherPageStopTheBurst) {
  const nut_program_t page0 = assemble(R"(
          set hex
    loop: a=a+1 x
          ? a#0 xs      // the 256th pass goes on to page 1
          ?nc goto loop
          a=0 w
          golong 0x1000
  )", 0);
  const nut_program_t page1 = assemble(R"(
          c=c+1 w
          c=c+1 w
          golong 0x0001
  )", 0x1000);
  side_t x;
  ASSERT_TRUE(open_side(&x, page0, true));
  write_words(&x, 0, page1);
  expect_stop_at(&x, {0x1001, 0x2000}, 5000, 0x1001);
  EXPECT_EQ(nut_test_digits(cpu_of(&x)->c), 1u);
}

// Breakpoints in the running page bound the burst's window, not its page:
// the loop below runs 256 passes with a breakpoint just under it and one just
// over it, and the burst stops the first time the program counter reaches
// either; with both marks on words never reached, the run matches single steps.
const char* const bounded_loop = R"(
          set hex
          golong loop
   below: c=c+1 w       // 0x0003: reached only after the loop
          golong 0x0003
          .org 0x0010
    loop: a=a+1 x
          ? a#0 xs      // the 256th pass leaves the loop
          ?nc goto loop
   above: a=0 w         // 0x0013
          golong below
)";

TEST_P(NutBurst, BreakpointsInTheRunningPageStopWhereTheyAre) {
  struct row_t {
    uint32_t breakpoint, pc;
    uint64_t a;  // A when the run stops
  };
  for (const row_t& r : {row_t{0x0013, 0x0013, 0x100}, row_t{0x0003, 0x0003, 0}}) {
    side_t x;
    ASSERT_TRUE(open_side(&x, assemble(bounded_loop, 0), true));
    expect_stop_at(&x, {r.breakpoint}, 5000, r.pc);
    EXPECT_EQ(nut_test_digits(cpu_of(&x)->a), r.a) << r.breakpoint;
    EXPECT_EQ(nut_test_digits(cpu_of(&x)->c), 0u) << r.breakpoint;
  }
  for (bool with_lcd : {true, false}) {
    side_t x, y;
    ASSERT_TRUE(open_side(&x, nut_bench_program_assemble(), with_lcd));
    ASSERT_TRUE(open_side(&y, nut_bench_program_assemble(), with_lcd));
    // Past the two words before the loop, then marks under and over it.
    for (side_t* s : {&x, &y})
      for (int i = 0; i < 2; i++) s->sim->ops->execute_cycle(s->sim);
    for (uint32_t address : {0x0000u, 0x0001u, 0x0030u, 0x0FFFu}) sim_set_breakpoint(x.sim, address);
    run_both(&x, &y, 300000, 31);
    EXPECT_TRUE(sim_running(x.sim));
    EXPECT_EQ(x.sim->debugger_stops, 0u);
  }
}

// A Voyager whose display registers 9 and 10 hold the segments: the program
// runs the keyboard states, writes the registers, toggles the display, turns
// blinking on and the display off,
// and waits longer than a refresh period after each change. Both paths hand
// over the same words at the same cycles, and every hand-over shows the
// registers as they are.
TEST_P(NutBurst, VoyagerHandOversShowTheRegistersAsTheyAre) {
  const nut_program_t program = assemble(std::string(R"(
          nop
          ldi 0
          sel ram
    loop: clr kb        // with the key events between slices: the debounce steps
          ? kb
          a=a+1 w
          ? s=1 3       // passes write register 9 and register 10 in turn
          ?c goto other
          s=1 3
          ac ex w
          reg=c 9
          ac ex w
          gosub delay
          goto more
    other: s=0 3
          c=c+c w
          c=c+1 w
          reg=c 10
          gosub delay
          ? a#0 p       // one pass in 16 toggles the display
          ?c goto more
          disp toggle
          gosub delay
          ? a#0 x
          ?c goto more
          disp off
          gosub delay
    more: ? a<c xs
          ?nc goto loop
          .word 0x030   // display on, blinking
          gosub delay
          goto loop
  )") + delay_routine, 0);
  // Digits 0..7 from register 9 (7 bits each), 8..10 from register 10, the
  // segments h and j (9, the annunciator) of digit r from bits 21 + r and 40 + r.
  std::string map = "<lcd digits=\"11\" segments=\"10\">";
  for (int r = 0; r < 11; r++) {
    map += "<digit digit=\"" + std::to_string(r) + "\">";
    for (int seg = 0; seg < 7; seg++) {
      int reg = r < 8 ? 9 : 10, bit = (r < 8 ? r : r - 8) * 7 + seg;
      map += "<segment segment=\"" + std::string(1, (char)('a' + seg)) + "\" reg=\"" + std::to_string(reg) +
             "\" bit=\"" + std::to_string(bit) + "\"/>";
    }
    map += "<segment segment=\"h\" reg=\"10\" bit=\"" + std::to_string(21 + r) + "\"/>";
    map += "<segment segment=\"j\" reg=\"10\" bit=\"" + std::to_string(40 + r) + "\"/>";
    map += "</digit>";
  }
  map += "</lcd>";
  side_t x, y;
  for (side_t* s : {&x, &y}) {
    vcd_builder_t b;
    nut_test_definition(&b, "voyager", "15c", 215000.0, program, 8);
    vcd_chip(&b, "voyager_r2d2", "lcd");
    vcd_chip_xml(&b, map);
    std::string text = vcd_text(&b);
    s->sim = sim_init_memory("voyager.vcd", text.data(), text.size(), record_handover, s);
    ASSERT_NE(s->sim, nullptr);
    s->check_words = true;
  }
  run_both(&x, &y, 1000000, 57, 4);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GT(x.handovers.size(), 10000u);
  EXPECT_EQ(x.stale_handovers, 0);
  EXPECT_EQ(y.stale_handovers, 0);
  EXPECT_GT(word_changes(x), 1000u);
  size_t blank = 0;
  for (const handover_t& h : x.handovers) blank += h.words == std::vector<uint64_t>(h.words.size(), 0);
  EXPECT_GT(blank, 100u);

  // The same program without the display chip (its words are then illegal):
  // only the processor's keyboard debounce steps are left on the bus.
  side_t p, q;
  for (side_t* s : {&p, &q}) {
    vcd_builder_t b;
    nut_test_definition(&b, "voyager", "15c", 215000.0, program, 16);
    std::string text = vcd_text(&b);
    s->sim = sim_init_memory("voyager.vcd", text.data(), text.size(), record_handover, s);
    ASSERT_NE(s->sim, nullptr);
  }
  {
    quiet_stdout_t quiet;
    run_both(&p, &q, 1000000, 58, 4);
  }
}

// A program of literal words at address 0 that ends with a nop and an
// unconditional short jump back to 0.
nut_program_t literal_loop(std::vector<uint16_t> words) {
  words.push_back(0x000);
  const uint32_t at = (uint32_t)words.size();
  words.push_back((uint16_t)(((0x80 - at) & 0x7f) << 3 | 3));  // ?nc goto 0
  nut_program_t program;
  for (uint32_t i = 0; i < words.size(); i++) program.words[i] = words[i];
  return program;
}

// Each class of word the fast burst runs itself, as literal words, against
// single steps at every burst length up to twice the loop's, with and
// without the LCD.
TEST_P(NutBurst, LiteralWordsOfEveryClassMatchSingleSteps) {
  quiet_stdout_t quiet;  // the stray reads of a missing register warn
  struct row_t {
    const char* what;
    std::vector<uint16_t> words;
  };
  const row_t rows[] = {
      {"decimal arithmetic on every field",
       {0x2A0, 0x16E, 0x22E, 0x15A, 0x306, 0x06A, 0x2BE, 0x3EE, 0x252, 0x1F2, 0x122, 0x24E, 0x26A, 0x286,
        0x2C6, 0x2F6, 0x322, 0x33E, 0x36E, 0x39E, 0x3A2, 0x3C6}},
      {"binary arithmetic, then decimal on digits above 9",
       {0x260, 0x16E, 0x16E, 0x1EE, 0x22E, 0x012, 0x0AE, 0x0EE, 0x10E, 0x18E, 0x1AE, 0x1CE, 0x20E, 0x2A0,
        0x12E, 0x1EE, 0x246, 0x28E, 0x30E, 0x32E}},
      {"pointers and status bits",
       {0x15C, 0x150, 0x250, 0x3D4, 0x3DC, 0x154, 0x0E0, 0x0DC, 0x0D0, 0x3D4, 0x120, 0x122, 0x3DC, 0x0A0,
        0x008, 0x00C, 0x004, 0x00C, 0x3C2, 0x2DC, 0x3DC, 0x3D4, 0x014, 0x01C, 0x3D4, 0x3D4, 0x3D4, 0x010, 0x120}},
      {"register copies and exchanges, load-immediate",
       {0x130, 0x2A5, 0x158, 0x16E, 0x1D8, 0x198, 0x070, 0x22E, 0x0F0, 0x0B0, 0x370, 0x3B0, 0x130, 0x3FF,
        0x1A0, 0x0EE, 0x06E}},
      {"short jumps both ways, long calls and jumps, returns",
       // 0x051 0x000 call 0x0014, 0x041 0x003 / 0x002 jump to 0x0010 on carry / no carry.
       {0x16E, 0x2A0, 0x01B, 0x3D4, 0x00F, 0x051, 0x000, 0x26E, 0x3A0, 0x041, 0x003, 0x041, 0x002, 0x3D4,
        0x3D4, 0x3D4, 0x00C, 0x360, 0x000, 0x36B, 0x22E, 0x3E0}},
      {"data registers", {0x130, 0x005, 0x270, 0x22E, 0x0E8, 0x16E, 0x0F8, 0x028, 0x038, 0x130, 0x3FF, 0x270,
                          0x0E8, 0x0F8, 0x130, 0x00A, 0x270, 0x0E8}},
      // ldi 0x0FD, sel pfad, disp toggle; reg=c 13 and 1 where no data register
      // is (0x0FF), then at 0x00D where one is beside the LCD; c=reg 13, data=c.
      {"peripheral writes beside data registers",
       {0x130, 0x0FD, 0x3F0, 0x320, 0x130, 0x0FF, 0x270, 0x130, 0x2A5, 0x368, 0x068, 0x130, 0x005, 0x270,
        0x130, 0x17B, 0x368, 0x378, 0x2F0}},
  };
  for (const row_t& row : rows) {
    const nut_program_t program = literal_loop(row.words);
    for (bool with_lcd : {true, false})
      for (int64_t length = 1; length <= 2 * (int64_t)program.words.size(); length++) {
        SCOPED_TRACE(std::string(row.what) + (with_lcd ? ", with the LCD" : "") + ", bursts of " +
                     std::to_string(length));
        side_t x, y;
        ASSERT_TRUE(open_side(&x, program, with_lcd));
        ASSERT_TRUE(open_side(&y, program, with_lcd));
        sim_start(x.sim);
        for (int64_t done = 0; done < 2000; done += length) {
          sim_advance(x.sim, length);
          for (int64_t i = 0; i < length; i++) y.sim->ops->execute_cycle(y.sim);
          expect_same_state(&x, &y, "after a burst");
          if (testing::Test::HasFatalFailure()) return;
        }
        ASSERT_TRUE(x.handovers == y.handovers);
      }
  }
}

}  // namespace
