/*
 * Keeps the process-wide dialect choice and turns one word into finished text. The family's
 * disassembler writes a format and, for transfers, reports the target's bank and address; the
 * target then replaces the "%s" in that format.
 */
#include "core/debug/disasm_style.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/sim/arch.h"
#include "core/sim/processor_ops.h"
#include "core/sim/sim.h"

int mnemonic_style_current = MNEMONIC_VANTREL;

bool transfer_has_target(int kind) {
  return kind == TRANSFER_COND_BRANCH || kind == TRANSFER_JUMP || kind == TRANSFER_CALL ||
         kind == TRANSFER_BANK_SWITCH;
}

bool mnemonic_style_set(int style) {
  if (style < 0 || style >= MNEMONIC_STYLE_COUNT) return false;
  mnemonic_style_current = style;
  return true;
}

bool mnemonic_style_supported(const processor_ops_t* ops, int style) {
  if (style == MNEMONIC_VANTREL) return true;
  // Bit number style of dialects marks support: style 2 tests the bit worth 4.
  return ops && style > 0 && style < MNEMONIC_STYLE_COUNT && (ops->dialects >> style & 1);
}

void mnemonic_upper_format(char* out, size_t cap, const char* in) {
  if (cap == 0) return;
  size_t i = 0;
  for (; in[i] && i + 1 < cap; i++) {
    // Only the character right after a percent sign keeps its case, so "go to %s" becomes "GO TO
    // %s".
    bool conversion = i > 0 && in[i - 1] == '%';
    out[i] = conversion ? in[i] : (char)toupper((unsigned char)in[i]);
  }
  out[i] = 0;
}

bool sim_disassemble_at(sim_t* sim, uint32_t options, int bank, int address, int continuation, int branch_hint,
                        int select_mask, int select_bits, char* buf, size_t len) {
  if (!sim || !sim->ops || !sim->ops->disassemble || !buf || len == 0) return false;
  disasm_args_t args = {};
  args.options = options;
  args.bank = bank;
  args.address = address;
  args.continuation = continuation;
  args.branch_hint = branch_hint;
  args.select_mask = select_mask;
  args.select_bits = select_bits;
  char work[80] = "";
  if (!sim->ops->disassemble(sim, &args, work, sizeof work)) return false;
  // Other kinds keep their text as it is, even with a "%s" in it.
  const char* hole = transfer_has_target(args.transfer_kind) ? strstr(work, "%s") : nullptr;
  if (!hole) {
    snprintf(buf, len, "%s", work);
    return true;
  }
  char target[32];
  snprintf(target, sizeof target, "%o-%04o", (unsigned)args.target_bank, (unsigned)args.target_address);
  // The text is copied around the hole, not used as a format: "go to %s" with bank 1 and address
  // 0x123 gives "go to 1-0443".
  snprintf(buf, len, "%.*s%s%s", (int)(hole - work), work, target, hole + 2);
  return true;
}
