// The Capricorn disassembler.
#include "core/capricorn/capricorn_disasm.h"

#include <cstdio>
#include <cstring>

#include "core/capricorn/hp75_machine.h"

namespace {

// Indexed by (opcode - 0200) / 2, so each stem serves an even B form and an odd M form: 0205 gives
// index 2 and prints as LLM.
const char* const shift_stems[12] = {"EL", "ER", "LL", "LR", "IC", "DC", "TC", "NC", "TS", "CL", "OR", "XR"};
const char* const misc_names[8] = {"BIN", "BCD", "SAD", "DCE", "ICE", "CLE", "RTN", "PAD"};
const char* const jump_names[16] = {"JMP", "JNO", "JOD", "JEV", "JNG", "JPS", "JNZ", "JZR",
                                    "JEN", "JEZ", "JNC", "JCY", "JLZ", "JLN", "JRZ", "JRN"};
// Indexed by the low three opcode bits. The empty entry 6 is never printed, because 0306, 0316,
// 0326 and 0336 are decoded before this table is used.
const char* const alu_stems[8] = {"CM", "CM", "AD", "AD", "SB", "SB", "", "AN"};

// A direct call to one of these is followed by inline data words, one for the first two and two
// for ROMJSB, which the next lines show as DEF.
enum : uint16_t { MELJSB = 0x4661, SYSJSB = 0x466D, ROMJSB = 0x4694 };

struct reader_t {
  capricorn_byte_fn read;
  capricorn_name_fn name;
  void* data;
};

bool is_arp(uint8_t b) { return b < 0100; }
bool is_drp(uint8_t b) { return b >= 0100 && b < 0200; }

// g takes an ARP prefix (with a DRP prefix beside it when `both`).
bool uses_ar(uint8_t g, bool both) {
  // These are OR and XR, the forms of the shift group that name a second register.
  if (g >= 0224 && g <= 0227) return true;
  if (g >= 0240 && g <= 0277) {
    int mode = (g >> 2) & 7;
    // Modes 2, 4 and 6 are the literal and address forms, which print no AR operand.
    return mode != 2 && mode != 4 && mode != 6;
  }
  // The indexed call uses ARP but has no DR operand, so a pair of prefixes must not merge with it.
  if (g == 0306) return !both;
  if ((g >= 0300 && g <= 0307) || (g >= 0330 && g <= 0337)) return g != 0336;
  return g >= 0340 && g <= 0357;
}

// Jumps, calls, the misc group, the no-ops and the two BYT codes have no DR operand, so a DRP
// before one of them gets a line of its own.
bool uses_dr(uint8_t g) {
  if (g < 0200) return false;
  if (g >= 0230 && g <= 0237) return false;
  if (g >= 0360) return false;
  return g != 0306 && g != 0316 && g != 0326 && g != 0336 && g != 0252 && g != 0253;
}

// Register number 1 means that R0 supplies the number. With R0 unknown the 1 is kept, which prints
// as R* and leaves the length of a multi-byte literal open.
int pointer_of(uint8_t prefix, const capricorn_disasm_ctx_t* ctx) {
  if ((prefix & 63) == 1) return ctx->r0 >= 0 ? (ctx->r0 & 63) : 1;
  return prefix & 63;
}

// Falls back to four hex digits when there is no name callback or it yields null or an empty name.
void address_text(const reader_t* rd, uint16_t address, char* text, size_t cap) {
  const char* name = rd->name ? rd->name(rd->data, address) : nullptr;
  if (name && name[0])
    snprintf(text, cap, "%s", name);
  else
    capricorn_hex_text(address, 4, text, cap);
}

// Literal data of an M form: the span from DRP to the end of its group.
int literal_span(const capricorn_disasm_ctx_t* ctx, uint8_t g) {
  if (g == 0317 || (g & 1)) {
    // A multi-byte literal does not encode its own length; DRP decides it, so an unknown or R*
    // pointer gives -1.
    if (ctx->drp < 0 || ctx->drp == 1) return -1;
    return (int)capricorn_len_for((uint32_t)ctx->drp) + 1;
  }
  return 1;
}

}  // namespace

// The number is octal, so register 8 prints as R10. The disassembler passes 64 for an unknown
// pointer to get R#.
void capricorn_register_text(int reg, char* text, size_t cap) {
  if (reg == 1)
    snprintf(text, cap, "R*");
  else if (reg >= 0 && reg < 64)
    snprintf(text, cap, "R%o", reg);
  else
    snprintf(text, cap, "R#");
}

// With two digits, 0xB6 becomes 0B6H and 0x36 becomes 36H.
void capricorn_hex_text(uint32_t value, int digits, char* text, size_t cap) {
  char hex[16];
  snprintf(hex, sizeof hex, "%0*X", digits, value);
  snprintf(text, cap, "%s%sH", hex[0] >= 'A' ? "0" : "", hex);
}

void capricorn_unknown_context(capricorn_disasm_ctx_t* ctx) { *ctx = {-1, -1, 0, -1}; }

// Produces one line per call: a DEF word, a lone prefix or a whole instruction. Pass the same ctx
// from line to line, because its DRP sizes literals and its defs count tells data words from code.
uint16_t capricorn_disassemble(capricorn_byte_fn read, capricorn_name_fn name, void* data,
                               capricorn_disasm_ctx_t* ctx, uint16_t a, capricorn_instr_t* out) {
  reader_t rd = {read, name, data};
  memset(out, 0, sizeof *out);
  out->address = a;
  // The cast wraps offsets past FFFF round to 0000.
  auto byte_at = [&](int offset) { return rd.read(rd.data, (uint16_t)(a + offset)); };
  auto finish = [&](int length) {
    out->length = length;
    // The length stays exact even when the instruction is longer than the nine bytes kept here: a
    // prefix, an opcode and an eight-byte literal make ten.
    for (int i = 0; i < length && i < 9; i++) out->bytes[i] = byte_at(i);
  };
  char t1[64], t2[64];

  // Pending words go first, since their bytes could pass for prefixes or opcodes.
  if (ctx->defs > 0) {
    uint16_t w = (uint16_t)(byte_at(0) | byte_at(1) << 8);
    address_text(&rd, w, t1, sizeof t1);
    snprintf(out->text, sizeof out->text, "DEF %s", t1);
    out->kind = CAPRICORN_KIND_DATA;
    ctx->defs--;
    finish(2);
    out->continuation = (uint16_t)(a + 2);
    return out->continuation;
  }

  // prefixes
  int count = 0, arp_at = -1, drp_at = -1;
  // Accepts one ARP and one DRP in either order. A second prefix of the same kind ends the scan
  // and lands in g, where the operand tests reject it, so the first prefix is then listed alone.
  while (count < 2) {
    uint8_t b = byte_at(count);
    if (is_arp(b) && arp_at < 0)
      arp_at = count;
    else if (is_drp(b) && drp_at < 0)
      drp_at = count;
    else
      break;
    count++;
  }
  uint8_t g = byte_at(count);
  bool merged = true;
  if (count > 0) {
    bool both = arp_at >= 0 && drp_at >= 0;
    if (arp_at >= 0 && !uses_ar(g, both)) merged = false;
    if (drp_at >= 0 && !uses_dr(g)) merged = false;
  }
  // Merging is all or nothing: if either prefix does not serve the opcode, only the first byte is
  // listed. The next call starts at the second byte, so in DRP, ARP, 0306 the ARP still merges
  // with the call.
  if (!merged) {
    uint8_t b = byte_at(0);
    int p = pointer_of(b, ctx);
    capricorn_register_text(b & 63, t1, sizeof t1);
    snprintf(out->text, sizeof out->text, "%s %s", is_arp(b) ? "ARP" : "DRP", t1);
    if (is_arp(b))
      ctx->arp = p;
    else
      ctx->drp = p;
    finish(1);
    out->continuation = (uint16_t)(a + 1);
    return out->continuation;
  }
  // The pointers must be updated before the operands are decoded, because the register texts and
  // literal_span depend on them.
  if (arp_at >= 0) ctx->arp = pointer_of(byte_at(arp_at), ctx);
  if (drp_at >= 0) ctx->drp = pointer_of(byte_at(drp_at), ctx);
  char drt[8], art[8];
  capricorn_register_text(ctx->drp < 0 ? 64 : ctx->drp, drt, sizeof drt);
  capricorn_register_text(ctx->arp < 0 ? 64 : ctx->arp, art, sizeof art);
  int at = count + 1;  // offset of the first operand byte
  int length = at;
  int pending = 0;
  char* text = out->text;
  size_t cap = sizeof out->text;

  if (g >= 0360) {
    int8_t offset = (int8_t)byte_at(at);
    // The signed offset counts from the byte after it: at 1000 hex, an offset byte of FE gives
    // 1000 + 2 - 2, a jump to itself.
    out->target = (uint16_t)(a + at + 1 + offset);
    out->target_known = true;
    address_text(&rd, out->target, t1, sizeof t1);
    snprintf(text, cap, "%s %s", jump_names[g & 15], t1);
    out->kind = g == 0360 ? CAPRICORN_KIND_JUMP : CAPRICORN_KIND_BRANCH;
    length = at + 1;
  } else if (g >= 0230 && g <= 0237) {
    snprintf(text, cap, "%s", misc_names[g & 7]);
    if (g == 0236) out->kind = CAPRICORN_KIND_RETURN;
  } else if (g >= 0200 && g < 0230) {
    const char* stem = shift_stems[(g - 0200) / 2];
    if (g >= 0224)
      snprintf(text, cap, "%s%c %s,%s", stem, (g & 1) ? 'M' : 'B', drt, art);
    else
      snprintf(text, cap, "%s%c %s", stem, (g & 1) ? 'M' : 'B', drt);
  } else if (g == 0316 || g == 0306) {
    uint16_t w = (uint16_t)(byte_at(at) | byte_at(at + 1) << 8);
    address_text(&rd, w, t1, sizeof t1);
    // The direct call has a fixed target. The indexed one depends on register contents, so its
    // target stays unknown.
    if (g == 0316) {
      snprintf(text, cap, "JSB =%s", t1);
      out->target = w;
      out->target_known = true;
      if (w == MELJSB || w == SYSJSB) pending = 1;
      if (w == ROMJSB) pending = 2;
    } else {
      snprintf(text, cap, "JSB X%s,%s", art, t1);
    }
    out->kind = CAPRICORN_KIND_CALL;
    length = at + 2;
  } else if (g == 0326) {
    snprintf(text, cap, "NOP3");
    length = at + 2;
  } else if (g == 0336) {
    snprintf(text, cap, "NOP1");
  } else if (g == 0252 || g == 0253) {
    // The opcode byte itself is shown as data, so 0252 prints as BYT 0AAH.
    capricorn_hex_text(g, 2, t1, sizeof t1);
    snprintf(text, cap, "BYT %s", t1);
    out->kind = CAPRICORN_KIND_DATA;
  } else {
    // loads, stores, arithmetic, pops and pushes
    enum { REG, LITERAL, ADDRESS, INDEXED, STACK } form = REG;
    char letter = 0;
    const char* stem;
    bool multi = g & 1;
    if (g < 0300) {
      static const char* const ls[4] = {"LD", "ST", "LD", "ST"};
      stem = ls[(g >> 1) & 1];
      // Bits 2 to 4 hold the addressing mode, bit 1 selects store and bit 0 the M form. For 0261
      // that is mode 4, load and M, printed as LDMD with an address operand.
      int mode = (g >> 2) & 7;
      static const char letters[8] = {0, 'D', 0, 'I', 'D', 'D', 'I', 'I'};
      letter = letters[mode];
      form = mode == 2 ? LITERAL : (mode == 4 || mode == 6) ? ADDRESS : (mode == 5 || mode == 7) ? INDEXED : REG;
    } else if (g < 0340) {
      stem = alu_stems[g & 7];
      if ((g & 7) == 7) multi = true;
      // Here bits 3 and 4 are the mode: 0312 has mode 1 and low bits 2, giving ADB with a literal.
      int mode = (g >> 3) & 3;
      letter = mode >= 2 ? 'D' : 0;
      form = mode == 1 ? LITERAL : mode == 2 ? ADDRESS : REG;
    } else {
      // Bit 2 separates push from pop and bit 1 gives the sign, so 0344 prints as PUBD with a
      // plus.
      stem = (g & 4) ? "PU" : "PO";
      letter = g >= 0350 ? 'I' : 'D';
      form = STACK;
    }
    char mnemonic[8];
    const char suffix[2] = {letter, 0};
    snprintf(mnemonic, sizeof mnemonic, "%s%c%s", stem, multi ? 'M' : 'B', suffix);
    if (form == REG) {
      snprintf(text, cap, "%s %s,%s", mnemonic, drt, art);
    } else if (form == STACK) {
      snprintf(text, cap, "%s %s,%c%s", mnemonic, drt, (g & 2) ? '-' : '+', art);
    } else if (form == ADDRESS || form == INDEXED) {
      uint16_t w = (uint16_t)(byte_at(at) | byte_at(at + 1) << 8);
      address_text(&rd, w, t1, sizeof t1);
      if (form == ADDRESS)
        snprintf(text, cap, "%s %s,=%s", mnemonic, drt, t1);
      else
        snprintf(text, cap, "%s %s,X%s,%s", mnemonic, drt, art, t1);
      length = at + 2;
    } else {
      int span = literal_span(ctx, g);
      // Without a length the literal cannot be stepped over: the line ends after the opcode and
      // the continuation is the literal's first byte. The flag tells the caller so.
      if (span < 0) {
        snprintf(text, cap, "%s %s,=... (its length is set by DRP)", mnemonic, drt);
        out->literal_unknown = true;
      } else {
        length = at + span;
        uint16_t w = (uint16_t)(byte_at(at) | byte_at(at + 1) << 8);
        const char* nm = span == 2 && rd.name ? rd.name(rd.data, w) : nullptr;
        // A two-byte literal loaded into R4 is shown as a jump to the literal plus one, so 1233
        // hex becomes GTO 1234H.
        if (g == 0251 && ctx->drp == 4 && span == 2) {
          out->target = (uint16_t)(w + 1);
          out->target_known = true;
          out->kind = CAPRICORN_KIND_JUMP;
          address_text(&rd, out->target, t1, sizeof t1);
          snprintf(text, cap, "GTO %s", t1);
        } else if (nm && nm[0]) {
          snprintf(text, cap, "%s %s,=%s", mnemonic, drt, nm);
        } else {
          size_t n = (size_t)snprintf(text, cap, "%s %s,=", mnemonic, drt);
          // snprintf returns the length it wanted, which can exceed the room left. Testing n
          // against cap keeps cap - n from wrapping to a huge size.
          for (int i = 0; i < span && n < cap; i++) {
            capricorn_hex_text(byte_at(at + i), 2, t2, sizeof t2);
            n += (size_t)snprintf(text + n, cap - n, "%s%s", i ? "," : "", t2);
          }
        }
      }
    }
  }
  finish(length);
  // Code after a jump, call or return can be reached with other pointer values, so both are
  // forgotten. A conditional branch can fall through and keeps them.
  if (out->kind == CAPRICORN_KIND_JUMP || out->kind == CAPRICORN_KIND_CALL || out->kind == CAPRICORN_KIND_RETURN) {
    ctx->arp = -1;
    ctx->drp = -1;
  }
  ctx->defs = pending;
  // The result lies beyond any inline words: a ROMJSB call at 1000 hex has length 3 and returns
  // 1007. To list the words as DEF lines, step by out->length, because ctx->defs makes the next
  // call read its address as a data word.
  out->continuation = (uint16_t)(a + length + 2 * pending);
  return out->continuation;
}

namespace {

uint8_t machine_byte(void* data, uint16_t address) { return hp75_byte((const hp75_machine_t*)data, address); }
const char* machine_name(void* data, uint16_t address) { return hp75_address_label((hp75_machine_t*)data, address); }

}  // namespace

// Describes the machine as it stands now, so it fits only the instruction at the current PC.
void capricorn_live_context(const hp75_machine_t* m, capricorn_disasm_ctx_t* ctx) {
  *ctx = {m->arp & 63, m->drp & 63, 0, m->r[0]};
}

uint16_t capricorn_disassemble_machine(hp75_machine_t* m, capricorn_disasm_ctx_t* ctx, uint16_t address,
                                       capricorn_instr_t* out) {
  return capricorn_disassemble(machine_byte, machine_name, m, ctx, address, out);
}
