/*
 * Builds one-line texts of Nut instructions and processor state. nut_code_columns does the
 * decoding: it reads the word and its two successors, asks the disassembler for the text and picks
 * a layout for long transfers, relative jumps or the rest. nut_trace_line and nut_listing_line put
 * an address before its tab-separated result, so a change to its tabs reaches both. The bank, flag
 * and status texts instead read named registers of the first chip.
 */
#include "debugger/nut_code_lines.h"

#include <cstdio>
#include <cstring>

#include "core/chips/chip.h"
#include "core/debug/debug_facts.h"
#include "core/nut/nut_disasm.h"
#include "core/sim/sim.h"
#include "debugger/hp41_functions.h"
#include "debugger/report_lines.h"
#include "debugger/text_helpers.h"

namespace {

// The bank-switching entry points: XGOSUB and XGOLONG to quarters 0-3,
// then to the current quarter (-1).
struct bank_switch_entry_t {
  uint16_t address;
  bool call;
  int quarter;
};

const bank_switch_entry_t bank_switch_entries[] = {
    {0x23D2, true, 0},  {0x23DB, true, 1},  {0x23E4, true, 2},  {0x23ED, true, 3},  {0x0FDE, true, -1},
    {0x23D0, false, 0}, {0x23D9, false, 1}, {0x23E2, false, 2}, {0x23EB, false, 3}, {0x0FDA, false, -1},
};

// A machine counts as Nut when its debug ops have nut_code_lines set; the links before it are
// tested first, so a target without a simulator gives false.
bool is_nut(const debug_target_t* target) {
  sim_t* sim = debug_target_sim(target);
  return sim && sim->ops && sim->ops->debug && sim->ops->debug->nut_code_lines;
}

void address_text(uint32_t address, bool octal, char* out, size_t size) {
  snprintf(out, size, octal ? "%06o" : "%04X", (unsigned)address);
}

// The comment naming the real target of a bank-switching call or jump.
void bank_switch_comment(uint32_t address, uint32_t t, uint16_t w2, bool octal, char* out, size_t size) {
  out[0] = 0;
  for (const bank_switch_entry_t& e : bank_switch_entries) {
    if (e.address != t) continue;
    int quarter = e.quarter >= 0 ? e.quarter : (int)((address >> 10) & 3);
    // A page of 4096 words has four quarters of 1024. With the instruction at 0x8456, quarter 1
    // and a third word of 0x123, the target is 0x8000 + 0x400 + 0x123 = 0x8523.
    uint32_t real = (address & 0xF000) | (uint32_t)quarter << 10 | (w2 & 0x3FF);
    const char* spelling = nullptr;
    nut_cond_jump_mnemonic(e.call ? 0 : 2, nullptr, &spelling);
    char head[64];
    format_head(spelling ? spelling : (e.call ? "xgosub %s" : "xgolong %s"), head, sizeof head);
    char where[16];
    address_text(real, octal, where, sizeof where);
    snprintf(out, size, "\t;%s %s", head, where);
    return;
  }
}

}  // namespace

bool nut_code_columns(const debug_target_t* target, int bank, uint32_t address, bool octal, char* text,
                      size_t size) {
  if (!is_nut(target) || !text || size < 64 || bank < 0 || bank > 3) return false;
  sim_t* sim = target->sim;
  uint32_t page_base = address & 0xF000;
  uint16_t w0 = rom_word10(sim, bank, address);
  // The following words wrap inside the 4096-word page: the word after 0x8FFF is read from 0x8000.
  uint16_t w1 = rom_word10(sim, bank, page_base | ((address + 1) & 0xFFF));
  uint16_t w2 = rom_word10(sim, bank, page_base | ((address + 2) & 0xFFF));

  char label[40] = "";
  const char* name = nullptr;
  if (bank == 0 && hp41_function_name(address, &name)) snprintf(label, sizeof label, "[%s]", name);
  // With tab stops every 8 characters, a label of up to 7 and one of 8 to 15 then both lead to the
  // second stop after the label's start.
  if (strlen(label) <= 7) strcat(label, "\t");

  bool long_transfer = (w0 & 3) == 1;
  char opcode[16];
  if (long_transfer || w0 == 0x060 || w0 == 0x130)
    snprintf(opcode, sizeof opcode, "%03X%03X", w0, w1);
  else
    snprintf(opcode, sizeof opcode, "%03X", w0);

  char dis[128] = "???";
  disasm_args_t args = {};
  args.bank = bank;
  args.address = (int)address;
  if (!sim_disassemble(sim, &args, dis, sizeof dis)) snprintf(dis, sizeof dis, "???");

  char head[64];
  if (long_transfer) {
    // The high byte of the target sits in bits 2-9 of the second word and the low byte in bits 2-9
    // of the first: 349 08C gives 0x2300 + 0xD2 = 0x23D2.
    uint32_t t = (uint32_t)(w1 & 0x3FC) * 64 + ((w0 >> 2) & 0xFF);
    const char* spelling = nullptr;
    nut_cond_jump_mnemonic(w1 & 3, &spelling, nullptr);
    format_head(spelling ? spelling : dis, head, sizeof head);
    char comment[96] = "";
    if ((w1 & 3) == 0 || (w1 & 3) == 2) bank_switch_comment(address, t, w2, octal, comment, sizeof comment);
    char prefix[32], where[16];
    entry_label_prefix(t, prefix);
    address_text(t, octal, where, sizeof where);
    snprintf(text, size, "%s\t%s\t%s\t%s%s%s", opcode, label, head, prefix, where, comment);
    return true;
  }
  if ((w0 & 3) == 3) {
    // The offset is 7 bits in two's complement with bit 9 as the sign: 3FB has 63 in bits 3-8, and
    // 63 - 64 = -1. Masking the sum wraps a jump below address 0 to the top of the 64K range.
    int offset = (w0 >> 3) & 0x3F;
    if (w0 & 0x200) offset -= 64;
    uint32_t t = (address + (uint32_t)offset) & 0xFFFF;
    format_head(dis, head, sizeof head);
    char prefix[32], where[16];
    entry_label_prefix(t, prefix);
    address_text(t, octal, where, sizeof where);
    snprintf(text, size, "%s\t%s\t%s\t%+d\t%s%s", opcode, label, head, offset, prefix, where);
    return true;
  }
  // Two spaces in the disassembly part the mnemonic from its operands; without them the whole text
  // goes in the mnemonic column.
  const char* gap = strstr(dis, "  ");
  if (gap) {
    const char* operands = gap;
    while (*operands == ' ') operands++;
    snprintf(text, size, "%s\t%s\t%.*s\t%s", opcode, label, (int)(gap - dis), dis, operands);
  } else {
    snprintf(text, size, "%s\t%s\t%s", opcode, label, dis);
  }
  return true;
}

bool nut_trace_line(const debug_target_t* target, int bank, uint32_t address, bool octal, bool show_opcode,
                    char* text, size_t size) {
  char columns[256];
  if (!text || size == 0 || !nut_code_columns(target, bank, address, octal, columns, sizeof columns)) return false;
  char where[16];
  address_text(address, octal, where, sizeof where);
  char prefix[24];
  int prefix_length = snprintf(prefix, sizeof prefix, "%s  ", where);
  const char* body = columns;
  char realigned[256];
  if (!show_opcode) {
    const char* first = strchr(columns, '\t');
    body = first ? first : "";
    const char* second = first ? strchr(first + 1, '\t') : nullptr;
    if (second) {
      // A 4-digit address makes a prefix of 6 characters. With a 5-character label that gives (6 +
      // 7 + 5) / 8 * 8 = 16, and the label's second tab adds 8; 24 is above 16, so one of the two
      // tabs is left out.
      int column = (prefix_length + 7 + (int)(second - first - 1)) / 8 * 8;
      if (second[1] == '\t') column += 8;
      if (column > (octal ? 24 : 16)) {
        snprintf(realigned, sizeof realigned, "%.*s%s", (int)(second - body), body, second + 1);
        body = realigned;
      }
    }
  }
  int n = snprintf(text, size, "%s%s", prefix, body);
  // snprintf returns the length it needed, so a cut line gives false although text holds its
  // beginning.
  return n >= 0 && (size_t)n < size;
}

bool nut_listing_line(const debug_target_t* target, int bank, uint32_t address, bool octal, char* text,
                      size_t size) {
  char columns[256];
  if (!text || size == 0 || !nut_code_columns(target, bank, address, octal, columns, sizeof columns)) return false;
  for (char* p = columns; *p; p++)
    if (*p == '\t') *p = ' ';
  char bank_prefix[4] = "";
  if (bank > 0) snprintf(bank_prefix, sizeof bank_prefix, "%c#", '1' + bank);
  int n = snprintf(text, size, octal ? "%s%07o: %s" : "%s%04X: %s", bank_prefix, (unsigned)address, columns);
  return n >= 0 && (size_t)n < size;
}

void bits_text(uint64_t value, int high, int low, char* text) {
  size_t n = 0;
  for (int i = high; i >= low; i--) text[n++] = (value >> i) & 1 ? "0123456789ABCDEF"[i & 15] : '-';
  text[n] = 0;
}

bool nut_bank_text(const debug_target_t* target, char* text, size_t size) {
  // The heading of 4 characters, 16 digits, a space and the terminator make 22.
  if (!is_nut(target) || !text || size < 22) return false;
  chip_t* cpu = target->sim->first_chip;
  size_t n = (size_t)snprintf(text, size, "BK: ");
  for (int page = 0; page < 16; page++) {
    uint64_t bank = 0;
    named_register_element(target->sim, cpu, "active_bank", page, &bank);
    text[n++] = (char)('1' + (bank & 3));
    if (page == 7) text[n++] = ' ';
  }
  text[n] = 0;
  return true;
}

bool nut_flag_inputs_text(const debug_target_t* target, char* text, size_t size) {
  if (!is_nut(target) || !text || size < 19) return false;
  uint64_t flags = 0;
  named_register_element(target->sim, target->sim->first_chip, "ext_flag", 0, &flags);
  memcpy(text, "FI: ", 4);
  bits_text(flags, 13, 0, text + 4);
  return true;
}

bool nut_status_text(const debug_target_t* target, char* text, size_t size) {
  if (!is_nut(target) || !text || size < 20) return false;
  uint64_t s = 0;
  named_register_element(target->sim, target->sim->first_chip, "s", 0, &s);
  memcpy(text, "ST: ", 4);
  bits_text(s, 13, 8, text + 4);
  // bits_text ended the first part with a terminator here; the space replaces it so that the two
  // parts join.
  text[10] = ' ';
  bits_text(s, 7, 0, text + 11);
  return true;
}
