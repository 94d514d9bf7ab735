/*
 * Builds small simulators for tests by writing a definition text, loading it from memory and
 * recording what comes out. woodstock_open assembles the source, adds the chips in the order the
 * text needs and registers callbacks with the fixture's address, so the fixture must stay in place
 * until woodstock_close. The display, line and card callbacks then copy their data into it while
 * the run functions step the processor through its operations table.
 */
#include "core/woodstock/testsupport/woodstock_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/printer/printed_line.h"
#include "core/sim/sim_init.h"
#include "core/calcdef/testsupport/vcd_builder.h"
#include "core/woodstock/testsupport/woodstock_asm.h"
#include "core/woodstock/woodstock_state.h"

// An index with a pattern gets one that no other index has, so a displayed word tells which
// character was drawn: index 10 gives 0x20a. Zero means no pattern, and display_chargen leaves
// such an index out.
uint64_t ws_test_glyph(int index) {
  static const uint8_t seven[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
  if (index >= 0 && index < 10) return seven[index];
  if (index >= 10 && index < 16) return 0x200 + (uint64_t)index;
  if (index == WS_CHAR_COMMA) return WS_GLYPH_COMMA;
  if (index == WS_CHAR_MINUS) return WS_GLYPH_MINUS;
  if (index == WS_CHAR_POINT) return WS_GLYPH_POINT;
  return 0;
}

// The test generator as a chargen element of 16 segments.
static std::string display_chargen() {
  std::string xml = "<chargen type=\"segment\" count=\"16\">";
  for (int i = 0; i < 64; i++) {
    uint64_t g = ws_test_glyph(i);
    if (!g) continue;
    xml += "<char id=\"" + std::to_string(i) + "\">";
    // One letter or dot per segment, from bit 0 up: 0x06, the digit 1, becomes a dot, then b, c
    // and thirteen dots.
    for (int bit = 0; bit < 16; bit++) xml += (g >> bit) & 1 ? (char)('a' + bit) : '.';
    xml += "</char>";
  }
  return xml + "</chargen>";
}

static void on_display(void* data, int count, const uint64_t* words) {
  woodstock_fixture_t* fx = (woodstock_fixture_t*)data;
  fx->display.assign(words, words + count);
  fx->display_count++;
}

static void on_line(sim_t*, chip_t*, void* data, void* buffer) {
  woodstock_fixture_t* fx = (woodstock_fixture_t*)data;
  const printed_line_t* line = (const printed_line_t*)buffer;
  const uint8_t* dots = printed_line_dots(line);
  // The dots are copied first because this callback owns the buffer and frees it.
  fx->lines.emplace_back(dots, dots + line->columns);
  free(buffer);
}

static void on_card(sim_t*, chip_t*, void* data, void* buffer) {
  ((woodstock_fixture_t*)data)->cards.push_back(*(const card_image_t*)buffer);
  free(buffer);
}

// ROM memories: bank 0 whole, other banks only in the 1K pages they use.
static void write_rom(vcd_builder_t* b, const woodstock_program_t& program) {
  for (int bank = 0; bank < WOODSTOCK_BANKS; bank++) {
    for (int page = 0; page < WOODSTOCK_PAGES; page++) {
      std::vector<vcd_word_t> words;
      bool used = bank == 0;
      for (const woodstock_rom_word_t& w : program.words) {
        // Addresses are absolute within a bank, so address 1024 is the first word of page 1.
        if (w.bank != bank || w.address / WOODSTOCK_PAGE_WORDS != page) continue;
        used = true;
        words.push_back({(uint32_t)w.address, w.word});
      }
      if (!used) continue;
      std::string banks = std::to_string(bank);
      vcd_rom_words(b, page * WOODSTOCK_PAGE_WORDS, WOODSTOCK_PAGE_WORDS, words, banks.c_str());
    }
  }
}

bool woodstock_open(woodstock_fixture_t* fx, const char* source, const woodstock_options_t& options) {
  woodstock_program_t program;
  if (!woodstock_assemble(source, &program)) {
    fprintf(stderr, "%s\n", program.error.c_str());
    return false;
  }
  bool spice = strcmp(options.platform, "spice") == 0;
  vcd_builder_t b;
  vcd_begin(&b, "woodstock", options.platform, options.model, 200000.0, options.variant);
  vcd_chip(&b, "woodstock_act", "act");
  write_rom(&b, program);
  if (options.ram) vcd_ram(&b, 0, (uint32_t)options.ram);
  // Elements go into the chip added last, so these and act_xml must be written before the next
  // chip is added.
  if (spice) vcd_chip_xml(&b, display_chargen());
  if (!options.act_xml.empty()) vcd_chip_xml(&b, options.act_xml);
  if (!spice) {
    vcd_chip(&b, "woodstock_anode_driver", "rom_0_anode_driver");
    vcd_chip_xml(&b, display_chargen());
  }
  if (options.pick) {
    vcd_chip(&b, "woodstock_pick", "pick");
    if (!options.pick_chargen.empty()) vcd_chip_xml(&b, options.pick_chargen);
  }
  if (options.crc) vcd_chip(&b, "woodstock_crc", "crc");
  if (!options.calcdef_xml.empty()) vcd_xml(&b, options.calcdef_xml);
  fx->definition = vcd_text(&b);
  fx->sim = sim_init_memory("test.vcd", fx->definition.data(), fx->definition.size(), on_display, fx);
  if (!fx->sim) {
    fprintf(stderr, "definition refused\n%s\n", fx->definition.c_str());
    return false;
  }
  fx->st = woodstock_state_of(fx->sim);
  fx->pick = chip_lookup_kind(fx->sim, CHIP_KIND_PICK);
  fx->crc = chip_lookup_kind(fx->sim, CHIP_KIND_CRC);
  chip_set_output(fx->st->chip, on_line, fx);
  if (fx->pick) chip_set_output(fx->pick, on_line, fx);
  if (fx->crc) chip_set_output(fx->crc, on_card, fx);
  return fx->st != nullptr;
}

// A fixture without a simulator, as after a failed open, is only cleared, which also drops
// everything recorded.
void woodstock_close(woodstock_fixture_t* fx) {
  if (fx->sim) sim_quit(fx->sim);
  *fx = woodstock_fixture_t{};
}

void woodstock_run(woodstock_fixture_t* fx, int n) {
  for (int i = 0; i < n; i++) fx->sim->ops->execute_instruction(fx->sim);
}

bool woodstock_run_to(woodstock_fixture_t* fx, int address, int limit) {
  for (int i = 0; i < limit; i++) {
    // The address alone is not enough: pc also stands on the target word that follows a test, and
    // inst_state is then not 0. The check comes before the instruction, so a processor already
    // there returns true with nothing run.
    if (fx->st->pc == address && fx->st->inst_state == 0) return true;
    fx->sim->ops->execute_instruction(fx->sim);
  }
  return false;
}

// The value's lowest nibble is digit 0: 0x12 puts 1 in digit 1 and 2 in digit 0.
void ws_set_reg(uint8_t* reg, uint64_t value) { digits_set(nullptr, nullptr, reg, DIGIT_REG_DIGITS, value, DIGIT_REG_DIGITS); }

uint64_t ws_get_reg(const uint8_t* reg) {
  uint64_t v = 0;
  digits_get(nullptr, nullptr, reg, DIGIT_REG_DIGITS, &v, DIGIT_REG_DIGITS);
  return v;
}
