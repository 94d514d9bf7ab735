// The Cricket disassembler: one word per instruction, one dialect.
#include <cstdio>

#include "core/cricket/cricket_state.h"
#include "core/util/strings.h"

namespace {

// Turns ROM words into instruction text and tells the caller where control may go next.
// cricket_disassemble reads one word, writes the optional prefixes and passes the remaining buffer
// to cricket_instruction_text, which chooses by the low two bits and leaves type 00 words to
// type00_text. Jump texts keep a literal %s for the destination, whose address travels separately
// beside the transfer kind. The text tables are indexed by bit fields of the word, so the order of
// their entries is the instruction encoding.
const char* const field_names[8] = {"p", "m", "x", "w", "wp", "ms", "xs", "s"};

// Indexed by bits 9..5, in the same order as the cases of op_arith, so the two must change
// together. Word 0112 octal has operation 2 and field 2, which gives "c + 1 -> c[x]".
const char* const arith_texts[32] = {
    "if c[%s] = 0",       "0 -> c[%s]",       "c + 1 -> c[%s]",    "c - 1 -> c[%s]",     "if c[%s] # 0",
    "c + c -> c[%s]",     "0 - c -> c[%s]",   "0 - c - 1 -> c[%s]", "a exchange c[%s]",  "c -> a[%s]",
    "a + c -> a[%s]",     "a - c -> a[%s]",   "if a >= c[%s]",     "if a[%s] # 0",       "a + c -> c[%s]",
    "a - c -> c[%s]",     "if a >= b[%s]",    "0 -> a[%s]",        "a + 1 -> a[%s]",     "a - 1 -> a[%s]",
    "a -> b[%s]",         "a exchange b[%s]", "a + b -> a[%s]",    "a - b -> a[%s]",     "0 -> b[%s]",
    "if b[%s] = 0",       "b -> c[%s]",       "b exchange c[%s]",  "shift right a[%s]",  "shift left a[%s]",
    "shift right b[%s]",  "shift right c[%s]",
};

// Words of k = 4 (n 0 to 6) and k = 7 (none: no text), with the transfer
// kinds of k = 4.
const char* const k4_texts[7] = {"clear s 0-7", "clear s 8-15", "keys -> rom address", "p + 1 -> p",
                                 "p - 1 -> p",  "return",       "sleep"};
const int k4_transfers[7] = {TRANSFER_NONE, TRANSFER_NONE, TRANSFER_JUMP_KEYCODE, TRANSFER_NONE,
                             TRANSFER_NONE, TRANSFER_RETURN, TRANSFER_NONE};
const char* const k7_texts[16] = {"clear registers", "c exchange d",        "m -> c",      "d -> c",
                                  "c -> m",          nullptr,               nullptr,       "display on",
                                  "display off",     "display blink",       "f -> a[p]",   "a[p] -> f",
                                  "wakeup every second", "wakeup off",      nullptr,       "dsp -> a"};
const char* const watch_texts[16] = {"cl -> a",  "a -> cl (rs)", "a -> cl",  "cl -> dsp", "a -> al",  "sw -> a",
                                     "a -> sw",  "sw -> dsp",    "sw dec",   "al -> dsp", "sw inc",   "a -> dsp",
                                     "al -> a",  "sw start",     "sw stop",  "al toggle"};

// A type-00 word; false when it has no text.
bool type00_text(char** pos, int* left, int k, int n, int* transfer) {
  // k is bits 5..2 of the word and n bits 9..6. Each false return comes before anything is
  // printed, so the caller can still write its own text at the same position.
  switch (k) {
    case 0: buffer_printf(pos, left, "nop"); return true;
    case 1: buffer_printf(pos, left, "1 -> s %d", n); return true;
    case 3:
      // n is a code and not the pointer value: n = 4 prints "5 -> p". Codes 0, 5, 10 and 15 have
      // no value and so no text.
      if (cricket_n_to_p[n] < 0) return false;
      buffer_printf(pos, left, "%d -> p", cricket_n_to_p[n]);
      return true;
    case 4:
      // Keeps n inside both seven-entry tables, k4_texts and k4_transfers.
      if (n >= 7) return false;
      buffer_printf(pos, left, "%s", k4_texts[n]);
      *transfer = k4_transfers[n];
      return true;
    case 5:
      buffer_printf(pos, left, "if s %d = 0", n);
      *transfer = TRANSFER_COND_BRANCH;
      return true;
    case 6:
      if (n > 9) return false;
      buffer_printf(pos, left, "load constant %d", n);
      return true;
    case 7:
      if (!k7_texts[n]) return false;
      buffer_printf(pos, left, "%s", k7_texts[n]);
      return true;
    case 8: buffer_printf(pos, left, "select rom %d", n); return true;
    case 9: buffer_printf(pos, left, "0 -> s %d", n); return true;
    case 11:
      buffer_printf(pos, left, "if p # %d", n);
      *transfer = TRANSFER_COND_BRANCH;
      return true;
    case 13: buffer_printf(pos, left, "delayed rom %d", n); return true;
    case 15: buffer_printf(pos, left, "%s", watch_texts[n]); return true;
    default: return false;
  }
}

}  // namespace

// Fails only for a word wider than ten bits or a missing or empty buffer; a word without a meaning
// still succeeds, with its octal value as text. transfer_kind and target may be null.
bool cricket_instruction_text(uint32_t word, uint32_t address, int branch_hint, char* buf, size_t len,
                              int* transfer_kind, uint32_t* target) {
  if (word > CRICKET_WORD_MASK || !buf || len == 0) return false;
  char* pos = buf;
  int left = (int)len;
  buf[0] = 0;
  int transfer = TRANSFER_NONE;
  uint32_t to = 0;
  switch (word & 3) {
    case 1:
      buffer_printf(&pos, &left, "jsb %%s");
      transfer = TRANSFER_CALL;
      // The word carries only the eight-bit offset, so the page comes from the given address: at
      // 0x3A5 with offset 0x10 the target is 0x310.
      to = (address & 0xF00) + (word >> 2);
      break;
    case 3:
      // A hint of 1 means the branch is known to be taken without a condition; any other value
      // gives the conditional wording and transfer kind.
      buffer_printf(&pos, &left, branch_hint == 1 ? "go to %%s" : "if no carry go to %%s");
      transfer = branch_hint == 1 ? TRANSFER_JUMP : TRANSFER_COND_BRANCH;
      to = (address & 0xF00) + (word >> 2);
      break;
    case 2: buffer_printf(&pos, &left, arith_texts[word >> 5], field_names[(word >> 2) & 7]); break;
    default:
      if (!type00_text(&pos, &left, (int)(word >> 2) & 15, (int)(word >> 6), &transfer))
        buffer_printf(&pos, &left, "op @%04o", (unsigned)word);
      break;
  }
  if (transfer_kind) *transfer_kind = transfer;
  // Stays 0 except for types 01 and 11, so the transfer kind must be looked at before the target
  // is used. Return and key jumps depend on live state, which cricket_transfer_target reads.
  if (target) *target = to & CRICKET_PC_MASK;
  return true;
}

bool cricket_disassemble(sim_t* sim, disasm_args_t* args, char* buf, size_t len) {
  if (!buf || len == 0 || args->continuation != 0) return false;
  rom_word_t word;
  // An address whose ROM word was never loaded ends here, with args unchanged.
  if (!sim->ops->read_rom(sim, (uint8_t)args->bank, (uint32_t)args->address, &word)) return false;
  uint32_t address = (uint32_t)args->address & CRICKET_PC_MASK;
  char* pos = buf;
  int left = (int)len;
  buf[0] = 0;
  if (args->options & 1) buffer_printf(&pos, &left, "%04o: %04o  ", (unsigned)address, (unsigned)word);
  if (args->options & 2) buffer_printf(&pos, &left, "<label>  ");
  int transfer = TRANSFER_NONE;
  uint32_t target = 0;
  cricket_instruction_text(word, address, args->branch_hint, pos, (size_t)(left > 0 ? left : 0), &transfer, &target);
  // Moves on to the following word for the next call, wrapping from 07777 to 0.
  args->address = (int)((address + 1) & CRICKET_PC_MASK);
  args->transfer_kind = transfer;
  args->target_bank = 0;
  args->target_address = (int)target;
  // The hint holds for one instruction only, so it is used up here.
  args->branch_hint = 0;
  return true;
}
