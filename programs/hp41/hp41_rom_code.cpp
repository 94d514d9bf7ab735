/*
 * Reads user code out of the simulator's ROM. rom_program_labels is the base: it checks a page's
 * function table, follows its entries to global labels and hands those it accepts to a callback.
 * routine_bounds runs that walk with bounds_label to narrow a start and an end around an address,
 * and the listing goes ahead only when the address equals that start. It then steps by the length
 * usercode_decode returns, so a wrong length would shift the lines after it.
 */
#include "programs/hp41/hp41_rom_code.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/sim/sim.h"
#include "programs/hp41/hp41_usercode.h"

namespace {

enum { DECODE_WORDS = 32, PAGE_WORDS = 4096 };

bool read_byte(sim_t* sim, int bank, uint32_t address, uint8_t* out) {
  rom_word_t word = 0;
  if (!sim_read_rom(sim, (uint8_t)bank, address, &word)) return false;
  *out = (uint8_t)(word & 0xFF);
  return true;
}

bool read_word(sim_t* sim, int bank, uint32_t address, rom_word_t* out) {
  *out = 0;
  return sim_read_rom(sim, (uint8_t)bank, address, out);
}

bool page_module(sim_t* sim, int bank, int page, plugged_module_t** module) {
  bool ram = false, we = false;
  *module = nullptr;
  return page >= 0 && page < 16 && sim_get_page_info(sim, (uint8_t)bank, (uint8_t)page, module, &ram, &we);
}

bool same_module(sim_t* sim, int bank, int page, int other) {
  plugged_module_t *a = nullptr, *b = nullptr;
  return page_module(sim, bank, page, &a) && page_module(sim, bank, other, &b) && a == b;
}

struct bounds_walk_t {
  uint32_t address;
  routine_bounds_t* bounds;
};

// Works in any visiting order, since start only rises and end only falls. The bank is masked off
// the key because one walk stays within one bank.
void bounds_label(void* data, uint32_t key, const char*) {
  bounds_walk_t* w = (bounds_walk_t*)data;
  uint32_t a = key & 0xFFFF;
  if (a <= w->address) {
    if (a > w->bounds->start) w->bounds->start = a;
  } else if (a < w->bounds->end) {
    w->bounds->end = a;
  }
}

}  // namespace

size_t usercode_decode(sim_t* sim, int bank, uint32_t address, uint32_t limit, char* text, size_t capacity,
                       bool* out_is_end) {
  if (out_is_end) *out_is_end = false;
  if (text && capacity) text[0] = 0;
  if (!sim || address >= limit) return 0;
  uint8_t bytes[DECODE_WORDS];
  size_t got = 0;
  while (got < DECODE_WORDS && address + got < limit && read_byte(sim, bank, address + (uint32_t)got, &bytes[got]))
    got++;
  if (got == 0) return 0;
  size_t length = hp41_step_length(bytes, 0, got);
  if (length == 0) return 0;
  // A digit run can outgrow the window: 40 digit bytes give length 32 here, and the loop carries
  // on to 40 so the next step does not begin inside the number. The text still comes from the
  // window alone.
  if (hp41_is_digit_byte(bytes[0]) && length == got) {
    uint8_t b = 0;
    while (address + length < limit && read_byte(sim, bank, address + (uint32_t)length, &b) && hp41_is_digit_byte(b))
      length++;
  }
  if (out_is_end) *out_is_end = length == 3 && hp41_is_end(bytes, 0, got);
  if (text && capacity) {
    size_t ignored = 0;
    hp41_instruction_text(bytes, got, 0, &ignored, text, capacity);
  }
  return length;
}

int rom_program_labels(sim_t* sim, int bank, int page, rom_program_fn callback, void* data) {
  if (!sim || page < 0 || page > 15) return -1;
  uint32_t p = (uint32_t)page * PAGE_WORDS;
  rom_word_t xrom = 0, count = 0, w1 = 0, w2 = 0;
  if (!read_word(sim, bank, p, &xrom) || !read_word(sim, bank, p + 1, &count)) return -1;
  if (xrom > 31 || count < 1 || count > 64) return -1;
  // Two zero words must follow the last entry; with count 3 they sit at p + 8 and p + 9.
  if (!read_word(sim, bank, p + 2 + 2u * count, &w1) || !read_word(sim, bank, p + 3 + 2u * count, &w2)) return -1;
  if (w1 || w2) return -1;
  for (uint32_t i = 0; i < count; i++) {
    if (!read_word(sim, bank, p + 2 + 2 * i, &w1) || !read_word(sim, bank, p + 3 + 2 * i, &w2)) break;
    if (!(w1 & 0x200)) continue;
    // Words 0x201 and 0x023 in page 5 give offset 0x0123, address 0x5123. With 0x281 first the
    // offset is 0x8123, which becomes 0x1123 and lands in the next page at 0x6123.
    uint32_t offset = ((uint32_t)(w1 & 0xFF) << 8) | (w2 & 0xFF);
    if (offset & 0x8000)
      offset = (offset & 0xFFF) + 0x1000;
    else if (offset > 0x1FFF)
      continue;
    uint32_t address = p + offset;
    if (address > 0xFFFF) continue;
    if (offset >= 0x1000 && !same_module(sim, bank, page, page + 1)) continue;
    // A word that cannot be read ends the walk.
    uint8_t first = 0, third = 0;
    if (!read_byte(sim, bank, address, &first)) break;
    if (!hp41_is_chain_byte(first)) continue;
    if (!read_byte(sim, bank, address + 2, &third)) break;
    // The low digit counts the key byte plus the name, so it must be at least 2; F2 means a
    // one-character name, read from address + 4.
    if ((third & 0xF0) != 0xF0 || !((third & 15) & 0xE)) continue;
    size_t n = (size_t)(third & 15);
    char name[16];
    size_t k = 0;
    for (uint8_t c = 0; k + 1 < n && read_byte(sim, bank, address + 4 + (uint32_t)k, &c); k++)
      name[k] = c >= 32 && c <= 126 ? (char)c : '?';
    if (k + 1 < n) break;
    name[n - 1] = 0;
    // The name lives in this loop's buffer, so a callback that keeps it must copy it.
    if (callback) callback(data, hp41_rom_key(bank, address), name);
  }
  return (int)count;
}

void rom_programs_each(sim_t* sim, rom_program_fn callback, void* data) {
  if (!sim) return;
  int banks = sim_get_max_rom_bank(sim);
  for (int bank = 0; bank < banks; bank++)
    for (int page = 3; page <= 15; page++) rom_program_labels(sim, bank, page, callback, data);
}

routine_bounds_t routine_bounds(sim_t* sim, int bank, uint32_t address) {
  address &= 0xFFFF;
  int page = (int)(address / PAGE_WORDS);
  routine_bounds_t b = {address, 0, (uint32_t)(page + 1) * PAGE_WORDS};
  if (!sim) return b;
  bounds_walk_t walk = {address, &b};
  rom_program_labels(sim, bank, page, bounds_label, &walk);
  // A table may list labels in the page after its own, so the previous page's table can hold the
  // nearest label.
  if (page > 3 && same_module(sim, bank, page, page - 1)) rom_program_labels(sim, bank, page - 1, bounds_label, &walk);
  if (page <= 14 && same_module(sim, bank, page, page + 1)) {
    // Widen before walking the next table: bounds_label can only lower the end.
    if (b.end == (uint32_t)(page + 1) * PAGE_WORDS) b.end = (uint32_t)(page + 2) * PAGE_WORDS;
    rom_program_labels(sim, bank, page + 1, bounds_label, &walk);
  }
  return b;
}

char* hp41_rom_function_listing(sim_t* sim, uint32_t packed_address, bool with_bytes) {
  if (!sim || (packed_address >> 16) == 0) return nullptr;
  int bank = (int)(packed_address >> 16) - 1;
  uint32_t address = packed_address & 0xFFFF;
  routine_bounds_t b = routine_bounds(sim, bank, address);
  if (b.start == 0 || b.start != address || b.end <= b.start) return nullptr;
  // A line needs at most 95 characters of text plus number, spaces and newline, which fits 120
  // even for a one-word step; each byte shown adds three.
  size_t per_word = with_bytes ? 124 : 120;
  size_t capacity = (size_t)(b.end - b.start) * per_word + 1;
  char* out = (char*)calloc(capacity, 1);
  if (!out) return nullptr;
  size_t used = 0;
  unsigned step = 0;
  for (uint32_t a = b.start; a < b.end;) {
    rom_word_t word = 0;
    if (!read_word(sim, bank, a, &word)) break;
    // Only a fully zero word between steps is skipped; 0x100 would be listed as "00".
    if (word == 0) {
      a++;
      continue;
    }
    char text[96];
    bool end = false;
    size_t len = usercode_decode(sim, bank, a, b.end, text, sizeof text, &end);
    if (len == 0) break;
    used += (size_t)snprintf(out + used, capacity - used, "%u  %s", ++step, text);
    if (with_bytes) {
      for (size_t k = 0; k < len && used < capacity; k++) {
        rom_word_t w = 0;
        read_word(sim, bank, a + (uint32_t)k, &w);
        used += (size_t)snprintf(out + used, capacity - used, k ? " %02X" : "\t%02X", w & 0xFF);
      }
    }
    if (used < capacity) used += (size_t)snprintf(out + used, capacity - used, "\n");
    // snprintf returns the length it wanted, so used is pulled back to keep capacity - used from
    // wrapping.
    if (used >= capacity) used = capacity - 1;
    a += (uint32_t)len;
    if (end) break;
  }
  return out;
}
