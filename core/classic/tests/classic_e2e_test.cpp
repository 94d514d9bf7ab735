// A Classic calculator made from a definition and driven only through the
// simulator's requests: the firmware waits for a key, jumps through the key
// code and shows a digit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/classic/classic_state.h"
#include "core/sim/sim_init.h"
#include "core/classic/testsupport/classic_asm.h"
#include "core/calcdef/testsupport/vcd_builder.h"

namespace {

// Builds a complete calculator from generated definition text and works it through the simulator's
// request functions, without touching the processor state directly. classic_definition() assembles
// a source and wraps its words with RAM, display driver and segment patterns; sim_init_memory()
// turns that into a simulator. In the key test this firmware clears a and b at 0 to 2 and loops at
// 3 and 4 until a key sets s0. It then jumps through the key code to 043, stores a 7 and idles at
// 046. The other tests reuse the builder for memory requests and the HP-65 variant.
const char* const key_program =
    "       display toggle\n"
    "       0 -> a[w]\n"
    "       0 -> b[w]\n"
    "wait:  if s0 = 0\n"
    "       if no carry go to wait\n"
    "       keys -> rom address\n"
    ".org 043\n"  // the key in row 3, column 4
    "       12 -> p\n"
    "       load constant 7\n"
    "       c -> a[w]\n"
    "idle:  go to idle\n";

// Segment patterns: '0' a-f, '7' a-c, '-' g.
const char* const chargen_xml =
    "<chargen type=\"segment\" count=\"8\">\n"
    "  <char id=\"'0'\">abcdef..</char>\n"
    "  <char id=\"'7'\">abc.....</char>\n"
    "  <char id=\"'-'\">......g.</char>\n"
    "</chargen>\n";

// Segment a is bit 0, so a to f give 0x3F and a to c give 0x07. These must agree with the patterns
// above.
const uint64_t SEG_0 = 0x3F, SEG_7 = 0x07;

// Returns the definition text for one source. A nonzero variant gets 100 RAM registers and variant
// 0 gets ten. The function returns a value, so it reports an assembly error with EXPECT: ASSERT
// works only in functions returning void.
std::string classic_definition(const char* source, uint32_t variant = 0) {
  classic_program_t program;
  EXPECT_TRUE(classic_assemble(source, &program)) << program.error;
  std::vector<vcd_word_t> words;
  for (const classic_rom_word_t& w : program.words) words.push_back({(uint32_t)w.address, w.word});
  vcd_builder_t b;
  vcd_begin(&b, "classic", "classic", "35", 196000.0, variant);
  vcd_chip(&b, "classic_ctc", "ctc");
  vcd_rom_words(&b, 0, 4096, words);
  vcd_ram(&b, 0, variant ? 100 : 10);
  vcd_chip(&b, "classic_anode_driver", "anode_driver");
  vcd_chip_xml(&b, chargen_xml);
  return vcd_text(&b);
}

// Counts the hand-overs but keeps just the latest one, which is what the tests look at.
struct display_log_t {
  int calls = 0;
  std::vector<uint64_t> last;
};

// Copies the words into the log, so later checks don't depend on the caller's buffer.
void on_display(void* data, int count, const uint64_t* words) {
  display_log_t* log = (display_log_t*)data;
  log->calls++;
  log->last.assign(words, words + count);
}

// Looks the register up by name and reads one element. A failure is reported with the name and
// yields 0.
uint64_t read_reg(sim_t* sim, chip_t* chip, const char* name, int element = 0) {
  uint64_t v = 0;
  EXPECT_TRUE(sim_read_register(sim, chip, sim_find_chip_register(sim, chip, name), element, &v)) << name;
  return v;
}

TEST(ClassicEndToEnd, KeyScanShowsADigit) {
  std::string def = classic_definition(key_program);
  display_log_t display;
  sim_t* sim = sim_init_memory("classic-test.vcd", def.data(), def.size(), on_display, &display);
  ASSERT_NE(sim, nullptr) << calcdef_last_error();
  chip_t* cpu = sim_find_chip(sim, "CTC/ARC");
  ASSERT_NE(cpu, nullptr);
  EXPECT_EQ(sim_get_max_ram(sim), 10);
  // One instruction takes 56 clock periods, so 196000 Hz gives 3500 instructions a second.
  EXPECT_NEAR(instruction_rate(sim), 196000.0 / 56, 1e-9);

  sim_start(sim);
  // Three instructions clear the registers and 27 remain for the two-word loop. Being odd, they
  // end with the branch at 4 as the next instruction. Displays arrive after instructions 14 and
  // 28, hence at least two calls.
  sim_advance(sim, 30);
  EXPECT_EQ(sim_get_cycle_count(sim), 30u);
  EXPECT_EQ(read_reg(sim, cpu, "pc"), 4u);  // still waiting in the loop at 3..4
  ASSERT_GE(display.calls, 2);
  ASSERT_EQ(display.last.size(), 15u);
  EXPECT_EQ(display.last[0], 0u);  // sign of the mantissa
  EXPECT_EQ(display.last[1], SEG_0);

  // Only queues the key: the code and s0 change when the next instruction starts.
  sim_event(sim, cpu, EVENT_KEY, 043, 1, nullptr);
  // Branch back (the key is latched first), test s0, fall through, jump
  // through the key code, then the three instructions at 043.
  sim_advance(sim, 7);
  EXPECT_EQ(read_reg(sim, cpu, "key_buf"), 043u);
  EXPECT_EQ(read_reg(sim, cpu, "s", 0), 1u);
  // Digit 12 is the second from the left of fourteen; the leading digit 13 is the sign and stays
  // 0.
  EXPECT_EQ(read_reg(sim, cpu, "a"), 0x07000000000000u);
  sim_event(sim, cpu, EVENT_KEY, 043, 0, nullptr);
  // Instruction 37 wrote the 7, but the scan under way had already passed digit 12, so the
  // hand-over at 42 still shows the old digit. The one at 56 is the first with the 7.
  sim_advance(sim, 23);  // the display is handed over every 14 instructions: at 56
  EXPECT_EQ(read_reg(sim, cpu, "pc"), 046u);
  EXPECT_EQ(display.last[1], SEG_7);
  EXPECT_EQ(display.last[2], SEG_0);
  EXPECT_EQ(sim_get_cycle_count(sim), 60u);

  sim_stop(sim);
  sim_advance(sim, 10);  // stopped: nothing runs
  EXPECT_EQ(sim_get_cycle_count(sim), 60u);
  // A single step works on a stopped simulator and adds exactly one to the count.
  sim_single_instruction(sim);
  EXPECT_EQ(sim_get_cycle_count(sim), 61u);
  sim_quit(sim);
}

// Uses no display callback, as these requests need no running program. The addresses 4095 and 4096
// lie on either side of the ROM limit.
TEST(ClassicEndToEnd, RequestsReachRomRamAndDisassembly) {
  std::string def = classic_definition(key_program);
  sim_t* sim = sim_init_memory("classic-test.vcd", def.data(), def.size(), nullptr, nullptr);
  ASSERT_NE(sim, nullptr) << calcdef_last_error();
  rom_word_t word = 0;
  ASSERT_TRUE(sim_read_rom(sim, 0, 043, &word));
  // The number 12 sits in bits 6 and up: (12 << 6) | 014 = 01414.
  EXPECT_EQ(word, 01414);  // 12 -> p
  rom_word_t patch = 00000;
  EXPECT_TRUE(sim_write_rom(sim, 0, 4095, &patch));
  EXPECT_FALSE(sim_write_rom(sim, 0, 4096, &patch));
  EXPECT_FALSE(sim_read_rom(sim, 0, 4096, &word));

  uint64_t reg = 0x31415926535897, out = 0;
  EXPECT_TRUE(sim_write_ram_logged(sim, 4, &reg));
  EXPECT_TRUE(sim_read_ram(sim, 4, &out));
  EXPECT_EQ(out, reg);
  EXPECT_EQ(sim_ram_value(sim, 4), reg);

  char text[80];
  disasm_args_t args{};
  args.address = 3;
  ASSERT_TRUE(sim_disassemble(sim, &args, text, sizeof text));
  EXPECT_STREQ(text, "if s0 = 0");
  // Reuses args, which now points at address 4 with the hint left by the test. This is why the
  // branch reads "go to" although the source says "if no carry go to"; with fresh arguments the
  // text would differ.
  ASSERT_TRUE(sim_disassemble(sim, &args, text, sizeof text));  // the test's branch
  EXPECT_STREQ(text, "go to %s");
  EXPECT_EQ(args.target_address, 3);
  sim_quit(sim);
}

TEST(ClassicEndToEnd, Hp65DefinitionHasTheProgramMemory) {
  std::string def = classic_definition("loop: go to loop\n", CLASSIC_VARIANT_HP65);
  sim_t* sim = sim_init_memory("hp65-test.vcd", def.data(), def.size(), nullptr, nullptr);
  ASSERT_NE(sim, nullptr) << calcdef_last_error();
  chip_t* cpu = sim_find_chip(sim, "CTC/ARC");
  ASSERT_NE(cpu, nullptr);
  EXPECT_EQ(sim_get_register_count(sim, cpu), 29);
  EXPECT_EQ(sim_get_max_ram(sim), 100);
  EXPECT_EQ(read_reg(sim, cpu, "hp65_length"), 102u);
  EXPECT_EQ(read_reg(sim, cpu, "hp65_program", 0), 63u);
  EXPECT_EQ(read_reg(sim, cpu, "hp65_program", 1), 61u);
  // The program is one jump to itself and touches no flag, so element 5 reads 1 through the
  // simulator's own doing.
  for (int i = 0; i < 7; i++) sim_single_instruction(sim);
  EXPECT_EQ(read_reg(sim, cpu, "hp65_flags", 5), 1u);
  sim_quit(sim);
}

}  // namespace
