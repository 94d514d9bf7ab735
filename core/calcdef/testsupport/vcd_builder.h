// Calculator definition texts for tests.
//
// Builds the XML of a .vcd definition in a few lines, so processor and chip
// tests can load their own small programs through sim_init_memory:
//
//   vcd_builder_t b;
//   vcd_begin(&b, "nut", "coconut", "41c", 6300.0);
//   vcd_chip(&b, "nut_cpu", "cpu");
//   const uint16_t prog[] = {0x130, 0x001, 0x3e0};
//   vcd_rom(&b, 0, 4096, prog, 3);             // words at 0, 1, 2
//   vcd_ram(&b, 0, 16);
//   std::string text = vcd_text(&b);
//   sim_t* sim = sim_init_memory("test.vcd", text.data(), text.size(), nullptr, nullptr);
//
// vcd_text adds the display character generator the family demands when the
// test did not write it itself: a chip "anode_driver" (classic), "act" (spice)
// or "rom_0_anode_driver" (other woodstock platforms) with an empty segment
// generator, so a definition with just a processor chip and ROM loads. Chips
// of type coconut_lcd (index 0) and woodstock_pick get theirs ("coconut_lcd_0",
// "pick") the same way. Call vcd_no_auto_chargen to write a text without them.
//
// Numbers are written in hexadecimal ("0x..."). The builder checks nothing:
// it writes what it is given, so tests can also build faulty definitions.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct vcd_word_t {
  uint32_t addr;
  uint16_t word;
};

struct vcd_builder_t {
  std::string arch;
  std::string platform;
  std::string model;
  uint32_t arch_variant = 0;
  double clock_hz = 0;
  bool auto_chargen = true;
  std::string body;        // finished elements inside calcdef, in order
  std::string chip_open;   // start tag of the open chip ("" none)
  std::string chip_body;   // elements inside the open chip
  std::vector<std::string> chip_ids;     // ids of every chip written so far
  std::vector<std::string> chargen_ids;  // ids of chips that have a chargen
  std::vector<std::string> lcd_chips;    // ids of coconut_lcd index 0 chips
  std::vector<std::string> pick_chips;   // ids of woodstock_pick chips
};

// Start a definition; clock_hz goes into an inst_clock element of the first chip.
void vcd_begin(vcd_builder_t* b, const char* arch, const char* platform, const char* model, double clock_hz,
               uint32_t arch_variant = 0);
// Open a new chip (closing the previous one). id may be null (no id attribute).
void vcd_chip(vcd_builder_t* b, const char* type, const char* id = nullptr, int index = 0, int flags = 0);
// A ROM memory of the open chip: size words at base, words[i] at base + i.
void vcd_rom(vcd_builder_t* b, uint32_t base, uint32_t size, const uint16_t* words, size_t count,
             const char* banks = "0");
// A ROM memory of the open chip with words at the given addresses.
void vcd_rom_words(vcd_builder_t* b, uint32_t base, uint32_t size, const std::vector<vcd_word_t>& words,
                   const char* banks = "0");
// A RAM memory of the open chip.
void vcd_ram(vcd_builder_t* b, uint32_t base, uint32_t size, const char* banks = "0");
// An empty character generator ("segment" or "bitmap") of the open chip.
void vcd_chargen(vcd_builder_t* b, const char* type = "segment", int count = 14);
// Raw XML inside the open chip (chargen with chars, lcd map, key_scanner...).
void vcd_chip_xml(vcd_builder_t* b, const std::string& xml);
// Raw XML directly inside calcdef (keyboard, hybrid...); closes the open chip.
void vcd_xml(vcd_builder_t* b, const std::string& xml);
// Leave out the automatic character generators.
void vcd_no_auto_chargen(vcd_builder_t* b);
// The whole definition text.
std::string vcd_text(vcd_builder_t* b);

// One call for the common case: a processor chip of the given type holding
// `count` ROM words from address 0 in a ROM of rom_size words, and ram_size
// RAM registers from 0 (none when 0).
std::string vcd_simple(const char* arch, const char* platform, const char* model, double clock_hz,
                       const char* cpu_type, const uint16_t* words, size_t count, uint32_t rom_size,
                       uint32_t ram_size, uint32_t arch_variant = 0);
