// Woodstock disassembler in the vantrel and hp mnemonic dialects.
#include <cstdio>

#include "core/debug/disasm_style.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"
#include "core/util/strings.h"
#include "core/woodstock/woodstock_state.h"

namespace {

// Turns one ROM word per call into text and a description of where control goes next.
// woodstock_disassemble splits words by their low two bits and leaves type 00 to type00_text and
// its tables. State passes between calls in args: second-word status, pending delayed select and
// carry hint, so words must be decoded in program order with the same args. Branch texts keep a
// literal %s in the output as a place for the target.
const char* const field_names[8] = {"p", "wp", "xs", "x", "s", "m", "w", "ms"};

// One row per arithmetic operation. A test row takes a second word holding its branch address.
struct arith_text_t {
  const char* vantrel;
  const char* hp;  // none: the vantrel text in upper case
  bool test;
  bool carries;  // an add or subtract row: the carry may be set afterwards
};

// Indexed by the top five bits of the opcode, so the row order is fixed by the encoding.
const arith_text_t arith_texts[32] = {
    {"0 -> a[%s]", nullptr, false, false},
    {"0 -> b[%s]", nullptr, false, false},
    {"a exchange b[%s]", nullptr, false, false},
    {"a -> b[%s]", nullptr, false, false},
    {"a exchange c[%s]", nullptr, false, false},
    {"c -> a[%s]", nullptr, false, false},
    {"b -> c[%s]", nullptr, false, false},
    {"b exchange c[%s]", nullptr, false, false},
    {"0 -> c[%s]", nullptr, false, false},
    {"a + b -> a[%s]", nullptr, false, true},
    {"a + c -> a[%s]", nullptr, false, true},
    {"c + c -> c[%s]", nullptr, false, true},
    {"a + c -> c[%s]", nullptr, false, true},
    {"a + 1 -> a[%s]", nullptr, false, true},
    {"shift left a[%s]", nullptr, false, false},
    {"c + 1 -> c[%s]", nullptr, false, true},
    {"a - b -> a[%s]", nullptr, false, true},
    {"a - c -> c[%s]", nullptr, false, true},
    {"a - 1 -> a[%s]", nullptr, false, true},
    {"c - 1 -> c[%s]", nullptr, false, true},
    {"0 - c -> c[%s]", nullptr, false, true},
    {"0 - c - 1 -> c[%s]", nullptr, false, true},
    {"if b[%s] = 0", "if 0 = B[%s]", true, false},
    {"if c[%s] = 0", "if 0 = C[%s]", true, false},
    {"if a >= c[%s]", "if A >= C[%s]", true, false},
    {"if a >= b[%s]", "if A >= B[%s]", true, false},
    {"if a[%s] # 0", "if 0 # A[%s]", true, false},
    {"if c[%s] # 0", "if 0 # C[%s]", true, false},
    {"a - c -> a[%s]", nullptr, false, true},
    {"shift right a[%s]", nullptr, false, false},
    {"shift right b[%s]", nullptr, false, false},
    {"shift right c[%s]", nullptr, false, false},
};

// A type-00 word without an operand: its two texts (hp none: the same as
// vantrel) and its transfer kind.
struct fixed_text_t {
  // A null vantrel text marks a word without a mnemonic, which the caller prints as a bare octal
  // opcode.
  const char* vantrel;
  const char* hp;
  int transfer;
};

const fixed_text_t k2_texts[16] = {
    {"clear regs", "CLEAR REGISTERS", 0}, {"clear status", "CLEAR STATUS", 0},
    {"display toggle", "DISPLAY TOGGLE", 0}, {"display off", "DISPLAY OFF", 0},
    {"m1 exchange c", "M1 EXCHANGE C", 0}, {"m1 -> c", "M1 -> C", 0},
    {"m2 exchange c", "M2 EXCHANGE C", 0}, {"m2 -> c", "M2 -> C", 0},
    {"stack -> a", "STACK -> A", 0}, {"down rotate", "DOWN ROTATE", 0},
    {"y -> a", "Y -> A", 0}, {"c -> stack", "C -> STACK", 0},
    {"decimal", "DECIMAL", 0}, {nullptr, nullptr, 0},
    {"f -> a[x]", "F -> A[X]", 0}, {"f exchange a[x]", "F EXCHANGE A[X]", 0},
};

const fixed_text_t k4_texts[16] = {
    {"keys -> rom address", "KEYS -> ROM ADDRESS", TRANSFER_JUMP_KEYCODE},
    {"keys -> a", "KEYS -> A", 0},
    {"a -> rom address", "A -> ROM ADDRESS", TRANSFER_JUMP_REG_A},
    {"reset twf", "RESET TWF", 0},
    {"binary", "BINARY", 0},
    {"rotate left a", "ROTATE LEFT A", 0},
    {"p - 1 -> p", "P - 1 -> P", 0},
    {"p + 1 -> p", "P + 1 -> P", 0},
    {"return", "RETURN", TRANSFER_RETURN},
    {"pick print home?", nullptr, 0},
    {"pick print cr?", nullptr, 0},
    {"pick key?", nullptr, 0},
    {"pick print 0", nullptr, 0},
    {"pick print 1", nullptr, 0},
    {"pick print 2", nullptr, 0},
    {"pick print 3", nullptr, 0},
};

// Covers n = 8 to 15, so it is indexed by n - 8; the lower n of this group are CRC flag
// instructions.
const fixed_text_t k12_texts[8] = {
    {"bank toggle", "BANK SWITCH", TRANSFER_BANK_SWITCH},
    {"c -> data address", "C -> DATA ADDRESS", 0},
    {"clear data registers", "CLEAR DATA REGISTERS", 0},
    {"c -> data", "C -> DATA", 0},
    {"rom checksum", "ROM CHECKSUM", TRANSFER_RETURN},
    {nullptr, nullptr, 0},
    {"pick print 6", nullptr, 0},
    {"hi i'm woodstock", "HI I'M WOODSTOCK", 0},
};

// Indexed by the operand field, which is not the P value itself: field 3 prints "if p = 2" here
// but "p <- 8" from the table below.
const uint8_t p_test_values[16] = {4, 8, 12, 2, 9, 1, 6, 3, 1, 13, 5, 0, 11, 10, 7, 4};
const uint8_t p_set_values[16] = {14, 4, 7, 8, 11, 2, 10, 12, 1, 3, 13, 6, 0, 9, 5, 14};

// Falls back to the vantrel texts when the chosen style is not HP or the processor does not
// support it.
bool hp_dialect() {
  int style = mnemonic_style_get();
  return style == MNEMONIC_HP && mnemonic_style_supported(woodstock_processor_ops(), style);
}

// What one word decodes to besides its text.
struct decoded_t {
  int transfer;
  int target;
  int target_bank;
  bool two_word;
  bool carries;
  int select_mask, select_bits;  // a delayed select this word makes pending
};

// A row without an hp text prints its vantrel text unchanged, in lower case.
void put_fixed(char** pos, int* left, const fixed_text_t& t, bool hp, decoded_t* d) {
  buffer_printf(pos, left, "%s", hp && t.hp ? t.hp : t.vantrel);
  d->transfer = t.transfer;
}

// Text of a type-00 word; false when the word has none.
bool type00_text(char** pos, int* left, int opcode, int bank, int next, uint32_t variant, bool hp, decoded_t* d) {
  // The word splits into n (upper four bits), k (next four) and the type. Opcode 01510 is 840,
  // giving n = 13 and k = 2.
  int n = opcode >> 6;
  int k = (opcode >> 2) & 15;
  // Has to come before the switch, where 00200 would otherwise decode as "crc sf 1" and 00600 as
  // "crc sf 3".
  if (variant & WS_VARIANT_FOUR_BANKS) {
    const char* text = opcode == 01510 ? "bank 2 on"
                       : opcode == 01560 ? "bank 2 off"
                       : opcode == 00200 ? "bank 3 on"
                       : opcode == 00600 ? "bank 3 off"
                                         : nullptr;
    if (text) {
      buffer_printf(pos, left, "%s", text);
      return true;
    }
  }
  switch (k) {
    case 0:
      if (n == 0)
        buffer_printf(pos, left, "nop");
      else if (n & 1)
        buffer_printf(pos, left, "crc fs?c %d", n >> 1);
      else
        buffer_printf(pos, left, "crc sf %d", n >> 1);
      return true;
    case 1: buffer_printf(pos, left, hp ? "1 -> S %d" : "1 -> s %d", n); return true;
    case 3: buffer_printf(pos, left, hp ? "0 -> S%d" : "0 -> s %d", n); return true;
    case 5:
      buffer_printf(pos, left, hp ? "if 1 = S %d" : "if s %d = 1", n);
      d->two_word = true;
      return true;
    case 7:
      buffer_printf(pos, left, hp ? "if 0 = S %d" : "if 0 = s %d", n);
      d->two_word = true;
      return true;
    case 6: buffer_printf(pos, left, "load constant %d", n); return true;
    case 8:
      buffer_printf(pos, left, hp ? "select rom %02o (%%s)" : "select rom @%02o (%%s)", (unsigned)n);
      d->transfer = TRANSFER_JUMP;
      // Execution goes on in page n at the following offset: a word at 0123 with n = 5 has next
      // 0124 and target 02524.
      d->target = (n << 8) | (next & 0xFF);
      return true;
    case 9:
    case 11:
      buffer_printf(pos, left, k == 9 ? "if p = %d" : "if p # %d", p_test_values[n]);
      d->transfer = TRANSFER_COND_BRANCH;
      d->two_word = true;
      return true;
    case 10: buffer_printf(pos, left, "c -> register %d", n); return true;
    case 13:
      buffer_printf(pos, left, hp ? "delayed rom %02o" : "delayed rom @%02o", (unsigned)n);
      // Nothing moves yet; mask and bits wait in args for the following word.
      d->select_mask = 0xF00;
      d->select_bits = n << 8;
      return true;
    case 14:
      if (n == 0)
        buffer_printf(pos, left, "data -> c");
      else
        buffer_printf(pos, left, "register -> c %d", n);
      return true;
    case 15: buffer_printf(pos, left, "p <- %d", p_set_values[n]); return true;
    case 2:
      if (!k2_texts[n].vantrel) return false;
      put_fixed(pos, left, k2_texts[n], hp, d);
      return true;
    case 4:
      put_fixed(pos, left, k4_texts[n], hp, d);
      return true;
    case 12:
      if (n < 8) {
        // Continues the numbering of k = 0 from flag 8: opcode 00260 has n = 2 and prints "crc sf
        // 9".
        buffer_printf(pos, left, n & 1 ? "crc fs?c %d" : "crc sf %d", 8 + (n >> 1));
        return true;
      }
      if (!k12_texts[n - 8].vantrel) return false;
      put_fixed(pos, left, k12_texts[n - 8], hp, d);
      if (d->transfer == TRANSFER_BANK_SWITCH) {
        // Toggling bit 0 pairs bank 0 with 1 and 2 with 3; the address simply runs on.
        d->target_bank = bank ^ 1;
        d->target = next;
      }
      return true;
    default: return false;
  }
}

}  // namespace

bool woodstock_disassemble(sim_t* sim, disasm_args_t* args, char* buf, size_t len) {
  if (!buf || len == 0) return false;
  rom_word_t word;
  // A failed read returns before args is touched, so the caller's position and pending state
  // survive.
  if (!sim->ops->read_rom(sim, (uint8_t)args->bank, (uint32_t)args->address, &word)) return false;
  int opcode = word & (WOODSTOCK_OPCODES - 1);
  int address = args->address & WOODSTOCK_PC_MASK;
  int next = (address + 1) & WOODSTOCK_PC_MASK;
  bool hp = hp_dialect();

  char* pos = buf;
  int left = (int)len;
  buf[0] = 0;
  if (args->options & 1) buffer_printf(&pos, &left, "%04o: %04o  ", (unsigned)address, (unsigned)opcode);
  if (args->options & 2) buffer_printf(&pos, &left, "<label>  ");
  // Advanced in place, wrapping at the end of the address space, so a caller can loop without
  // computing addresses.
  args->address = next;
  args->transfer_kind = TRANSFER_NONE;
  args->target_bank = args->bank;
  args->target_address = 0;

  decoded_t d = {TRANSFER_NONE, 0, args->bank, false, false, 0, 0};
  if (args->continuation == 1) {
    buffer_printf(&pos, &left, hp ? "  THEN GO TO %%s" : "  then go to %%s");
    d.transfer = TRANSFER_COND_BRANCH;
    // The second word is a whole address within the current 1K: with next = 0x402 and word 0x123
    // the target is 0x523.
    d.target = (next & 0xC00) + opcode;
  } else {
    switch (opcode & 3) {
      case 3:
        // With no carry possible from the previous word, the no-carry branch is certain to be
        // taken and is shown as a plain jump.
        if (args->branch_hint == 1) {
          buffer_printf(&pos, &left, hp ? "GO TO %%s" : "go to %%s");
          d.transfer = TRANSFER_JUMP;
        } else {
          buffer_printf(&pos, &left, hp ? "IF N/C GO TO %%s" : "if n/c go to %%s");
          d.transfer = TRANSFER_COND_BRANCH;
        }
        // The page comes from the following address, so a branch in the last word of a page, such
        // as 0x0FF, lands in page 1.
        d.target = (next & 0xF00) + (opcode >> 2);
        break;
      case 1:
        buffer_printf(&pos, &left, hp ? "JSB %%s" : "jsb %%s");
        d.transfer = TRANSFER_CALL;
        d.target = (next & 0xF00) + (opcode >> 2);
        break;
      case 2: {
        const arith_text_t& row = arith_texts[opcode >> 5];
        const char* field = field_names[(opcode >> 2) & 7];
        char fmt[40], upper_field[4];
        const char* f = row.vantrel;
        if (hp) {
          mnemonic_upper_format(upper_field, sizeof upper_field, field);
          field = upper_field;
          if (row.hp) {
            f = row.hp;
          } else {
            // The result serves as the format below, so its %s must survive the upper-casing.
            mnemonic_upper_format(fmt, sizeof fmt, row.vantrel);
            f = fmt;
          }
        }
        buffer_printf(&pos, &left, f, field);
        d.two_word = row.test;
        d.carries = row.carries;
        break;
      }
      default:
        if (!type00_text(&pos, &left, opcode, args->bank, next, sim->arch_variant, hp, &d))
          buffer_printf(&pos, &left, "op @%04o", (unsigned)opcode);
        break;
    }
  }

  // Applies the select left by the previous word, unless this word is itself a delayed select,
  // which replaces it.
  if (args->select_mask && !d.select_mask) {
    if (d.two_word) {
      diag_trace("delayed select precedes two-word instruction!\n");
    } else {
      if (d.transfer == TRANSFER_NONE) {
        diag_trace("delayed select precedes non-branch instruction!\n");
        // Even a non-branch word then leads to another page: next 0x124 with select 5 becomes a
        // jump to 0x524.
        d.transfer = TRANSFER_JUMP;
        d.target = next;
      }
      // Only the masked page bits change: target 0x1A3 with select 5 becomes 0x5A3.
      d.target = (d.target & ~args->select_mask) | (args->select_bits & args->select_mask);
    }
  }
  args->continuation = d.two_word ? 1 : 0;
  args->transfer_kind = d.transfer;
  args->target_bank = d.target_bank;
  args->target_address = d.target & WOODSTOCK_PC_MASK;
  // Overwritten on every successful decode, so a select lasts for one following word.
  args->select_mask = d.select_mask;
  args->select_bits = d.select_bits;
  // Only an add or subtract row makes the next branch conditional in the listing.
  args->branch_hint = d.carries ? 0 : 1;
  return true;
}
