/*
 * Collects pieces of XML in the strings of a vcd_builder_t and joins them into one definition
 * text. The chip being written is kept apart in chip_open and chip_body until another chip, raw
 * top-level XML or the final text closes it and moves it to body. Memories and generators
 * therefore belong after vcd_chip and before the next such call. The chip ids noted on the way
 * decide which empty character generators vcd_text still has to add.
 */
#include "core/calcdef/testsupport/vcd_builder.h"

#include <algorithm>
#include <cstdio>

// Works character by character, so the & of an entity it has just written is not escaped again:
// a<b becomes a&lt;b. Apostrophes can stay because the builder puts attribute values in double
// quotes.
static std::string vcd_escape(const char* s) {
  std::string out;
  for (; *s; s++) {
    switch (*s) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += *s;
    }
  }
  return out;
}

static std::string vcd_hex(uint64_t v) {
  // The longest result is 0x, 16 digits and the terminator, 19 bytes in all.
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llx", (unsigned long long)v);
  return buf;
}

static bool vcd_has(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// chip_open holds the start tag without its closing bracket, which is added here. Both strings are
// cleared so that a second call does nothing.
static void vcd_close_chip(vcd_builder_t* b) {
  if (b->chip_open.empty()) return;
  b->body += b->chip_open + ">\n" + b->chip_body + "  </chip>\n";
  b->chip_open.clear();
  b->chip_body.clear();
}

// Everything from an earlier definition is dropped, so a builder can be used again. The texts are
// copied and need not outlive the call.
void vcd_begin(vcd_builder_t* b, const char* arch, const char* platform, const char* model, double clock_hz,
               uint32_t arch_variant) {
  *b = vcd_builder_t{};
  b->arch = arch;
  b->platform = platform;
  b->model = model;
  b->clock_hz = clock_hz;
  b->arch_variant = arch_variant;
}

void vcd_chip(vcd_builder_t* b, const char* type, const char* id, int index, int flags) {
  // Must be worked out before the id is added below, or no chip would count as the first. The
  // search in body also finds chips written as raw XML through vcd_xml.
  bool first = b->chip_ids.empty() && b->body.find("<chip") == std::string::npos;
  vcd_close_chip(b);
  std::string tag = "  <chip type=\"" + vcd_escape(type) + "\"";
  // A chip without an id is noted as an empty string, so the last entry of chip_ids still belongs
  // to the newest chip.
  std::string chip_id = id ? id : "";
  if (id) tag += " id=\"" + vcd_escape(id) + "\"";
  if (index) tag += " index=\"" + std::to_string(index) + "\"";
  if (flags) tag += " flags=\"" + std::to_string(flags) + "\"";
  b->chip_open = tag;
  b->chip_ids.push_back(chip_id);
  if (std::string(type) == "coconut_lcd" && index == 0) b->lcd_chips.push_back(chip_id);
  if (std::string(type) == "woodstock_pick") b->pick_chips.push_back(chip_id);
  if (first && b->clock_hz > 0) {
    char buf[64];
    // 17 significant digits are enough to read back exactly the same double, while a whole number
    // stays short: 6300.0 is written as 6300.
    std::snprintf(buf, sizeof buf, "    <inst_clock freq=\"%.17g\"/>\n", b->clock_hz);
    b->chip_body += buf;
  }
}

static void vcd_memory(vcd_builder_t* b, const char* space, uint32_t base, uint32_t size, const char* banks,
                       const std::string& locs) {
  b->chip_body += "    <memory addr_space=\"" + std::string(space) + "\" banks=\"" + vcd_escape(banks) +
                  "\" base_addr=\"" + vcd_hex(base) + "\" size=\"" + vcd_hex(size) + "\"";
  // With no words given, as for RAM or a ROM with a count of 0, the element is closed at once.
  if (locs.empty()) {
    b->chip_body += "/>\n";
  } else {
    b->chip_body += ">\n" + locs + "    </memory>\n";
  }
}

static std::string vcd_loc(uint32_t addr, uint16_t word) {
  return "      <loc addr=\"" + vcd_hex(addr) + "\" data=\"" + vcd_hex(word) + "\"/>\n";
}

void vcd_rom(vcd_builder_t* b, uint32_t base, uint32_t size, const uint16_t* words, size_t count,
             const char* banks) {
  std::string locs;
  // Addresses count up from base: with base 0x1000, words[2] is written at 0x1002.
  for (size_t i = 0; i < count; i++) locs += vcd_loc(base + (uint32_t)i, words[i]);
  vcd_memory(b, "inst", base, size, banks, locs);
}

void vcd_rom_words(vcd_builder_t* b, uint32_t base, uint32_t size, const std::vector<vcd_word_t>& words,
                   const char* banks) {
  std::string locs;
  // These addresses are written as given; base is not added to them.
  for (const vcd_word_t& w : words) locs += vcd_loc(w.addr, w.word);
  vcd_memory(b, "inst", base, size, banks, locs);
}

void vcd_ram(vcd_builder_t* b, uint32_t base, uint32_t size, const char* banks) {
  vcd_memory(b, "data", base, size, banks, "");
}

void vcd_chargen(vcd_builder_t* b, const char* type, int count) {
  b->chip_body += "    <chargen type=\"" + std::string(type) + "\" count=\"" + std::to_string(count) + "\"/>\n";
  // Noting the id here keeps vcd_text from adding a second generator chip under the same id.
  if (!b->chip_ids.empty()) b->chargen_ids.push_back(b->chip_ids.back());
}

void vcd_chip_xml(vcd_builder_t* b, const std::string& xml) {
  b->chip_body += xml + "\n";
  // Raw XML is only searched for the text "<chargen", so a generator written by hand also counts
  // for the open chip.
  if (xml.find("<chargen") != std::string::npos && !b->chip_ids.empty()) b->chargen_ids.push_back(b->chip_ids.back());
}

void vcd_xml(vcd_builder_t* b, const std::string& xml) {
  // Closing the chip first keeps the elements in call order. Further memories need a new vcd_chip
  // call.
  vcd_close_chip(b);
  b->body += xml + "\n";
}

void vcd_no_auto_chargen(vcd_builder_t* b) { b->auto_chargen = false; }

// Add a chip with an empty segment generator under `id` unless one exists.
static void vcd_require_chargen(vcd_builder_t* b, const std::string& id, const char* type) {
  if (vcd_has(b->chargen_ids, id)) return;
  vcd_close_chip(b);
  b->body += "  <chip type=\"" + std::string(type) + "\" id=\"" + id + "\">\n" +
             "    <chargen type=\"segment\" count=\"14\"/>\n  </chip>\n";
  // The id is noted so that a second request for it, also from a later vcd_text call, adds
  // nothing.
  b->chargen_ids.push_back(id);
}

// Closes the open chip and appends missing generators to the builder itself, not to a copy.
// Calling it again without changes gives the same text. A spice definition, for example, gets a
// chip with id act unless a chip of that id already has a generator.
std::string vcd_text(vcd_builder_t* b) {
  vcd_close_chip(b);
  if (b->auto_chargen) {
    if (b->arch == "classic") vcd_require_chargen(b, "anode_driver", "classic_anode_driver");
    if (b->arch == "woodstock") {
      if (b->platform == "spice") {
        vcd_require_chargen(b, "act", "woodstock_anode_driver");
      } else {
        vcd_require_chargen(b, "rom_0_anode_driver", "woodstock_anode_driver");
      }
    }
    if (!b->lcd_chips.empty()) vcd_require_chargen(b, "coconut_lcd_0", "nut_rom");
    if (!b->pick_chips.empty()) vcd_require_chargen(b, "pick", "woodstock_anode_driver");
  }
  std::string out = "<?xml version=\"1.0\"?>\n<calcdef version=\"1.0\" arch=\"" + vcd_escape(b->arch.c_str()) +
                    "\" platform=\"" + vcd_escape(b->platform.c_str()) + "\" model=\"" +
                    vcd_escape(b->model.c_str()) + "\"";
  if (b->arch_variant) out += " arch_variant=\"" + vcd_hex(b->arch_variant) + "\"";
  out += ">\n" + b->body + "</calcdef>\n";
  return out;
}

std::string vcd_simple(const char* arch, const char* platform, const char* model, double clock_hz,
                       const char* cpu_type, const uint16_t* words, size_t count, uint32_t rom_size,
                       uint32_t ram_size, uint32_t arch_variant) {
  vcd_builder_t b;
  vcd_begin(&b, arch, platform, model, clock_hz, arch_variant);
  vcd_chip(&b, cpu_type, "cpu");
  vcd_rom(&b, 0, rom_size, words, count);
  if (ram_size) vcd_ram(&b, 0, ram_size);
  return vcd_text(&b);
}
