// Classic disassembler in the vantrel and hp mnemonic dialects, and the CPU
// state text of the trace.
#include <cstdio>
#include <cstring>

#include "core/calcdef/rom_listing.h"
#include "core/classic/classic_state.h"
#include "core/debug/disasm_style.h"
#include "core/sim/arch.h"
#include "core/sim/processor_ops.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"
#include "core/util/log_text.h"
#include "core/util/strings.h"

namespace {

// Turns one ROM word at a time into text and reports where control may go next. The low two bits
// of the opcode choose between branch, call, arithmetic and type-00 words; the last two kinds take
// their text from a table and a decoder. The caller's args carry a pending ROM or group select and
// the branch hint from one word to the next, so words have to be disassembled in program order.
// The trace printer at the end seeds the same select state from the live processor.
enum dialect_t { DIALECT_VANTREL = 0, DIALECT_HP = 1 };

// Indexed by bits 2 to 4 of an arithmetic opcode, so the order is part of the encoding.
const char* const field_names[8] = {"p", "m", "x", "w", "wp", "ms", "xs", "s"};

struct arith_text_t {
  const char* vantrel;
  const char* hp;  // none: the vantrel text in upper case
  bool test;       // sets the carry as a condition
  // A row with this set clears the branch hint, so a branch in the next word reads "if no carry go
  // to" instead of a plain "go to".
  bool carries;    // add, subtract, increment or decrement
};

// Indexed by the top five opcode bits, so rows must keep their places. Opcode 01756 gives row 31
// and field 3: "a + 1 -> a[w]".
const arith_text_t arith_texts[32] = {
    {"if b[%s] = 0", "IF 0 = B[%s]", true, false},
    {"0 -> b[%s]", nullptr, false, false},
    {"if a >= c[%s]", nullptr, true, false},
    {"if c[%s] >= 1", "IF 0 # C[%s]", true, false},
    {"b -> c[%s]", nullptr, false, false},
    {"0 - c -> c[%s]", nullptr, false, true},
    {"0 -> c[%s]", nullptr, false, false},
    {"0 - c - 1 -> c[%s]", nullptr, false, true},
    {"shift left a[%s]", nullptr, false, false},
    {"a -> b[%s]", nullptr, false, false},
    {"a - c -> c[%s]", nullptr, false, true},
    {"c - 1 -> c[%s]", nullptr, false, true},
    {"c -> a[%s]", nullptr, false, false},
    {"if c[%s] = 0", "IF 0 = C[%s]", true, false},
    {"a + c -> c[%s]", nullptr, false, true},
    {"c + 1 -> c[%s]", nullptr, false, true},
    {"if a >= b[%s]", nullptr, true, false},
    {"b exchange c[%s]", nullptr, false, false},
    {"shift right c[%s]", nullptr, false, false},
    {"if a[%s] >= 1", "IF 0 # A[%s]", true, false},
    {"shift right b[%s]", nullptr, false, false},
    {"c + c -> c[%s]", nullptr, false, true},
    {"shift right a[%s]", nullptr, false, false},
    {"0 -> a[%s]", nullptr, false, false},
    {"a - b -> a[%s]", nullptr, false, true},
    {"a exchange b[%s]", nullptr, false, false},
    {"a - c -> a[%s]", nullptr, false, true},
    {"a - 1 -> a[%s]", nullptr, false, true},
    {"a + b -> a[%s]", nullptr, false, true},
    {"a exchange c[%s]", nullptr, false, false},
    {"a + c -> a[%s]", nullptr, false, true},
    {"a + 1 -> a[%s]", nullptr, false, true},
};

// One decoded type-00 word: its texts (a %d takes the operand) and transfer.
struct word_text_t {
  const char* vantrel;
  const char* hp;  // none: the vantrel text in upper case
  int operand;
  int transfer;
};

// The type-00 word's texts, or false for a word with no meaning.
bool decode_type00(int opcode, bool hp65, word_text_t* w) {
  // n is the top four bits and k the next four. Opcode 0530 gives n = 5 and k = 6, "load constant
  // 5".
  int n = opcode >> 6, k = (opcode >> 2) & 15;
  *w = {nullptr, nullptr, n, TRANSFER_NONE};
  // Returns true so that a case can fill the result and return in one expression; where a range
  // test before it fails, the texts stay null.
  auto set = [w](const char* v, const char* h = nullptr, int transfer = TRANSFER_NONE) {
    w->vantrel = v;
    w->hp = h;
    w->transfer = transfer;
    return true;
  };
  switch (k) {
    case 0:
      if (n == 0) return set("nop", "NO OPERATION");
      if (n == 8) return set("rom address -> buffer");
      if (!hp65) return false;
      switch (n) {
        case 1: return set("buffer -> rom address");
        case 2: return set("memory insert");
        case 4: return set("mark and search");
        case 6: return set("memory delete");
        case 10: return set("search for label");
        case 12: return set("pointer advance");
        case 14: return set("memory initialize");
        default: return false;
      }
    case 1: return set("1 -> s%d", "1 -> S%d");
    case 9: return set("0 -> s%d", "0 -> S%d");
    case 5: return set("if s%d = 0", "IF 0 = S%d", TRANSFER_COND_BRANCH);
    case 3: return set("%d -> p", "%d -> P");
    case 11: return set("if p # %d", "IF P # %d", TRANSFER_COND_BRANCH);
    case 6: return n <= 9 && set("load constant %d");
    case 7: return n == 0 && set("p - 1 -> p");
    case 15: return n == 0 && set("p + 1 -> p");
    case 4:
      if (n == 3) return set("keys -> rom address", nullptr, TRANSFER_JUMP_KEYCODE);
      // ROM numbers sit in the upper three bits of n, so 0220 (n = 2) selects ROM 1.
      if (n % 2) return false;
      w->operand = n >> 1;
      return set("select rom %d", nullptr, TRANSFER_JUMP);
    case 8:
      if (!hp65 || n == 0) return false;
      // The flag number is n / 2 and the low bit picks test-and-clear: n = 5 reads "fs?c 2", n = 4
      // reads "1 -> f 2". This matches the slots that hp65_fill_op_table sets.
      w->operand = n >> 1;
      return n % 2 ? set("fs?c %d") : set("1 -> f %d");
    case 10:
      switch (n) {
        case 0: return set("display toggle");
        case 8: return set("display off");
        case 2: return set("c exchange m");
        case 10: return set("m -> c");
        case 4: return set("c -> stack");
        case 6: return set("stack -> a");
        case 12: return set("down rotate");
        case 14: return set("clear registers");
        case 3: case 7: case 11: case 15: return set("data -> c");
        default: return false;
      }
    case 12:
      if (n == 0) return set("return", nullptr, TRANSFER_RETURN);
      if (n == 9) return set("c -> data address");
      if (n == 11) return set("c -> data");
      return false;
    case 13:
      if (n == 0) return set("clear status");
      if (n % 2) {
        w->operand = n >> 1;
        return set("delayed rom %d");
      }
      if (n == 8 || n == 10) {
        // n = 8 gives group 0 and n = 10 gives group 1.
        w->operand = (n >> 1) & 1;
        return set("delayed group %d");
      }
      return false;
    case 14:
      if (n == 3 || n == 7 || n == 11 || n == 15) return set("data -> c");
      return hp65 && n == 1 && set("end -> a");
    default: return false;
  }
}

dialect_t classic_dialect() {
  int style = mnemonic_style_get();
  // A style the processor does not support falls back to the vantrel texts.
  return style == DIALECT_HP && mnemonic_style_supported(classic_processor_ops(), style) ? DIALECT_HP : DIALECT_VANTREL;
}

// Writes text in the dialect: the hp text when the row has one, else the
// vantrel text, upper-cased for hp.
void put_text(char** pos, int* left, dialect_t dialect, const char* vantrel, const char* hp, const char* arg_s,
              int arg_d, bool with_s) {
  char fmt[64];
  const char* f = vantrel;
  if (dialect == DIALECT_HP) {
    if (hp) {
      f = hp;
    } else {
      mnemonic_upper_format(fmt, sizeof fmt, vantrel);
      f = fmt;
    }
  }
  // The argument type must match the conversion in the format: %s for fields and branch targets,
  // %d for type-00 operands.
  if (with_s)
    buffer_printf(pos, left, f, arg_s);
  else
    buffer_printf(pos, left, f, arg_d);
}

}  // namespace

bool classic_disassemble(sim_t* sim, disasm_args_t* args, char* buf, size_t len) {
  if (args->continuation != 0 || !buf || len == 0) return false;
  rom_word_t word;
  // A failed read returns before the buffer or args are changed.
  if (!sim->ops->read_rom(sim, (uint8_t)args->bank, (uint32_t)args->address, &word)) return false;
  classic_state_t* cpu = classic_state_of(sim);
  // Without a Classic processor state the HP-65 words count as undefined.
  bool hp65 = cpu && cpu->hp65;
  int opcode = word & (CLASSIC_OPCODES - 1);
  int address = args->address;
  dialect_t dialect = classic_dialect();

  char* pos = buf;
  int left = (int)len;
  buf[0] = 0;
  if (args->options & 1) buffer_printf(&pos, &left, "%05o: %04o  ", (unsigned)address, (unsigned)opcode);
  if (args->options & 2) buffer_printf(&pos, &left, "<label>  ");
  // Addresses wrap at 4096 words, so 07777 is followed by 0.
  args->address = (address + 1) & 07777;
  args->transfer_kind = TRANSFER_NONE;
  args->target_bank = args->bank;
  args->target_address = 0;

  int hint = 1;
  bool branch = false;
  int select_mask = 0, select_bits = 0;
  // A branch replaces only the low eight bits and stays in its ROM: opcode 0x12B at 0x3A5 goes to
  // 0x34A. A pending select changes this further down.
  int branch_target = (address & 0xF00) + (opcode >> 2);
  char field[4];

  switch (opcode & 3) {
    case 3:
      branch = true;
      if (args->branch_hint == 1) {
        // Passing "%s" as the argument leaves a literal %s in the output as a placeholder for the
        // target.
        put_text(&pos, &left, dialect, "go to %s", "GO TO %s", "%s", 0, true);
        args->transfer_kind = TRANSFER_JUMP;
      } else {
        put_text(&pos, &left, dialect, "if no carry go to %s", "IF NO CARRY GO TO %s", "%s", 0, true);
        args->transfer_kind = TRANSFER_COND_BRANCH;
      }
      args->target_address = branch_target;
      break;
    case 1:
      branch = true;
      put_text(&pos, &left, dialect, "jsb %s", "JSB %s", "%s", 0, true);
      args->transfer_kind = TRANSFER_CALL;
      args->target_address = branch_target;
      break;
    case 2: {
      const arith_text_t& row = arith_texts[opcode >> 5];
      const char* fname = field_names[(opcode >> 2) & 7];
      if (dialect == DIALECT_HP) {
        mnemonic_upper_format(field, sizeof field, fname);
        fname = field;
      }
      put_text(&pos, &left, dialect, row.vantrel, row.hp, fname, 0, true);
      if (row.test) args->transfer_kind = TRANSFER_COND_BRANCH;
      if (row.carries) hint = 0;
      break;
    }
    default: {
      word_text_t w;
      if (!decode_type00(opcode, hp65, &w)) {
        buffer_printf(&pos, &left, "op @%04o", (unsigned)opcode);
        break;
      }
      put_text(&pos, &left, dialect, w.vantrel, w.hp, nullptr, w.operand, false);
      args->transfer_kind = w.transfer;
      // The offset wraps within 256 words: "select rom 1" at 0x3FF continues at 0x100.
      if (w.transfer == TRANSFER_JUMP)  // select rom: the next address in ROM m
        args->target_address = (address & 0x800) | (w.operand << 8) | ((address + 1) & 0xFF);
      // The match is on the vantrel text in either dialect, so rewording those texts in
      // decode_type00 would stop the select from being carried over.
      if (strncmp(w.vantrel, "delayed rom", 11) == 0) {
        select_mask = 0x700;
        select_bits = w.operand << 8;
      } else if (strncmp(w.vantrel, "delayed group", 13) == 0) {
        select_mask = 0x800;
        select_bits = w.operand << 11;
      }
      break;
    }
  }

  // args still holds the select left by the previous word; it applies to this word's target, or is
  // merged if this word is a delayed select too.
  if (args->select_mask) {
    if (select_mask) {
      // A second delayed select joins the pending one.
      select_bits |= args->select_bits & args->select_mask & ~select_mask;
      select_mask |= args->select_mask;
    } else {
      if (!branch) {
        report_warning("delayed select precedes non-branch instruction!\n");
        args->transfer_kind = TRANSFER_JUMP;
      }
      // Only the selected bits change: "delayed rom 5" before a branch to 0x34A gives 0x54A.
      args->target_address = (args->target_address & ~args->select_mask) | (args->select_bits & args->select_mask);
    }
  }
  // Stored last because the code above still needs the old values; a word without a delayed select
  // clears the pending one.
  args->select_mask = select_mask;
  args->select_bits = select_bits;
  args->branch_hint = hint;
  return true;
}

void classic_print_state(sim_t* sim) {
  classic_state_t* cpu = classic_state_of(sim);
  if (!cpu) return;
  // Spaced so that group, ROM and offset show as separate octal digits: group 1, ROM 3, offset
  // 0112 prints as 13112.
  log_printf(sim, "pc=%05o  p=%d  stat:", cpu->group * 4096u + cpu->rom * 512u + cpu->pc, cpu->p);
  for (int i = 0; i < CLASSIC_STATUS_BITS; i++)
    if (cpu->s[i]) log_printf(sim, " %d", i);
  log_printf(sim, "\n");
  log_send(sim);
  log_print_reg_classic(sim, "a: ", cpu->a);
  log_print_reg_classic(sim, "b: ", cpu->b);
  log_print_reg_classic(sim, "c: ", cpu->c);
  log_print_reg_classic(sim, "m: ", cpu->m);
  // The packed code address, unlike the printed pc: the same example gives 0xB4A.
  unsigned address = cpu->group * 2048u + cpu->rom * 256u + cpu->pc;
  if (const char* listed = sim_listing_line(sim, address)) {
    log_printf(sim, "%s\n", listed);
  } else {
    // No listing line exists, so the word is disassembled, with the processor's pending selects
    // passed in to make a branch show its real target.
    int mask = 0, bits = 0;
    if (cpu->del_rom_flag) mask |= 0x700, bits |= cpu->del_rom << 8;
    if (cpu->del_group_flag) mask |= 0x800, bits |= cpu->del_group << 11;
    char text[80];
    if (sim_disassemble_at(sim, 1, 0, (int)address, 0, cpu->carry, mask, bits, text, sizeof text))
      log_printf(sim, "%s\n", text);
    log_printf(sim, "\n");
  }
  log_send(sim);
}
