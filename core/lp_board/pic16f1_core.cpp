// The PIC16F1 instruction set, the return stack, interrupts, reset, sleep
// and the run loop.
#include <cstring>

#include "core/lp_board/pic16f1.h"

namespace {

// Offsets below 0x0C and from 0x70 up ignore BSR and use their one copy in bank 0; the rest add
// 128 bytes per bank. With BSR 3, offset 0x20 becomes 0x1A0 while 0x75 stays 0x75. BSR has to stay
// within 5 bits, or the sum would run past the 4096 bytes of mem.
inline uint32_t file_address(const pic16f1_t* pic, uint32_t f) {
  return (f < 0x0C || f >= 0x70) ? f : pic->mem[PIC_BSR] * 128u + f;
}

// General-purpose RAM (offsets 0x20 to 0x7F of banks 0 to 30) has no side
// effects; everything else goes through the register rules.
inline bool plain_ram(uint32_t address) { return (address & 0x7F) >= 0x20 && address < 0xF80; }

// RAM goes straight to the array, so the large switch in pic16f1_read is entered just for
// registers and common RAM.
inline uint8_t read_file(pic16f1_t* pic, uint32_t address) {
  return plain_ram(address) ? pic->mem[address] : pic16f1_read(pic, address);
}

// The source of a read-modify-write: ports give their latches.
inline uint8_t read_modify(pic16f1_t* pic, uint32_t address) {
  // Were the pins read here, setting one bit of a port would copy the levels of its input pins
  // into their latches, and those would appear as outputs once TRIS changed.
  if (address >= PIC_PORTA && address <= PIC_PORTE) return pic->mem[address - PIC_PORTA + PIC_LATA];
  return read_file(pic, address);
}

inline void write_file(pic16f1_t* pic, uint32_t address, uint8_t value) {
  if (plain_ram(address))
    pic->mem[address] = value;
  else
    pic16f1_write(pic, address, value);
}

inline void set_z(uint8_t* m, uint32_t result) {
  m[PIC_STATUS] = static_cast<uint8_t>((m[PIC_STATUS] & ~PIC_STATUS_Z) | ((result & 0xFF) ? 0 : PIC_STATUS_Z));
}

// Subtraction uses this too: the caller passes the complement of the subtrahend and a carry of 1,
// so C set means no borrow. 5 - 3 is 5 + 0xFC + 1 = 0x102, giving 2 with C set; 3 - 5 is 3 + 0xFA
// + 1 = 0xFE with C clear.
inline uint8_t add_with_flags(uint8_t* m, uint32_t a, uint32_t b, uint32_t carry) {
  uint32_t r = a + b + carry;
  // The carry out of bit 3 can't be seen in the full sum, so the low nibbles are added a second
  // time for DC.
  uint32_t digit = (a & 0xF) + (b & 0xF) + carry;
  uint8_t st = m[PIC_STATUS] & static_cast<uint8_t>(~(PIC_STATUS_C | PIC_STATUS_DC | PIC_STATUS_Z));
  if (r > 0xFF) st |= PIC_STATUS_C;
  if (digit > 0xF) st |= PIC_STATUS_DC;
  if (!(r & 0xFF)) st |= PIC_STATUS_Z;
  m[PIC_STATUS] = st;
  return static_cast<uint8_t>(r);
}

inline void set_carry(uint8_t* m, bool c) {
  m[PIC_STATUS] = static_cast<uint8_t>((m[PIC_STATUS] & ~PIC_STATUS_C) | (c ? PIC_STATUS_C : 0));
}

// STKPTR is the index of the next free slot, and 31 counts as empty just like 0. The value is a
// return address, so pc must already point at the instruction to come back to.
void push(pic16f1_t* pic, uint32_t value) {
  uint32_t sp = pic->mem[PIC_STKPTR];
  if (sp >= PIC16F1_STACK_DEPTH) {
    pic->stack[0] = static_cast<uint16_t>(value);
    sp = 1;
  } else {
    pic->stack[sp] = static_cast<uint16_t>(value);
    // Filling slot 30 wraps the pointer to 0 and records the overflow; execution goes on, and one
    // more push replaces the oldest entry in slot 0.
    if (sp == PIC16F1_STACK_DEPTH - 1) {
      sp = 0;
      pic->mem[PIC_PCON] |= PIC_PCON_STKOVF;
    } else {
      sp++;
    }
  }
  pic->mem[PIC_STKPTR] = static_cast<uint8_t>(sp);
  pic16f1_load_tos(pic);
}

// The entry read lies one below the pointer, and its index becomes the new pointer. An empty stack
// sets STKUNF and yields slot 30, so a pop straight after 31 pushes still returns the latest
// address, with the flag set.
uint32_t pop(pic16f1_t* pic) {
  uint32_t sp = pic->mem[PIC_STKPTR];
  uint32_t index;
  if (sp == 0 || sp >= PIC16F1_STACK_DEPTH) {
    pic->mem[PIC_PCON] |= PIC_PCON_STKUNF;
    index = PIC16F1_STACK_DEPTH - 1;
  } else {
    index = sp - 1;
  }
  pic->mem[PIC_STKPTR] = static_cast<uint8_t>(index);
  pic16f1_load_tos(pic);
  // Fifteen bits keep pc inside the 32768 program words, which step_one indexes without a check.
  return pic->stack[index] & 0x7FFFu;
}

// The order has to match the shadow registers from STATUS_SHAD upward, since entry and return both
// pair the two lists by index.
const uint16_t shadowed[8] = {PIC_STATUS, PIC_WREG, PIC_BSR, PIC_PCLATH, PIC_FSR0L, PIC_FSR0H, PIC_FSR1L, PIC_FSR1H};

// Runs before the fetch, so the pushed pc is that of the instruction not yet executed. There is
// one set of shadows: if a handler sets GIE and is itself interrupted, the first saved context is
// overwritten.
void enter_interrupt(pic16f1_t* pic) {
  push(pic, pic->pc);
  for (int i = 0; i < 8; i++) pic->mem[PIC_STATUS_SHAD + i] = pic->mem[shadowed[i]];
  pic->mem[PIC_INTCON] &= static_cast<uint8_t>(~PIC_INTCON_GIE);
  pic->pc = 4;
}

// In order: 0x2000 to 0x27FF (call), 0x2800 to 0x2FFF (goto), 0x3200 to 0x33FF (relative branch),
// 0x34xx (return with literal) and the four control words 0x0008 to 0x000B. These are the words
// whose execution returns 2.
bool is_branch(uint32_t w) {
  uint32_t top = w >> 11;
  return top == 4 || top == 5 || (w >> 9) == 0x19 || (w >> 8) == 0x34 || (w >= 0x0008 && w <= 0x000B);
}

// Skips the next word; returns the instruction's cycles.
inline uint32_t skip(pic16f1_t* pic) {
  uint32_t next = pic->program[pic->pc];
  pic->pc = (pic->pc + 1) & 0x7FFF;
  return is_branch(next) ? 2 : 1;
}

inline uint16_t fsr(const uint8_t* m, uint32_t n) {
  return static_cast<uint16_t>(m[PIC_FSR0L + 2 * n] | (m[PIC_FSR0H + 2 * n] << 8));
}

// The casts drop everything above 16 bits, so callers may pass f + 1 or f - 1 unmasked: 0xFFFF + 1
// stores 0x0000.
inline void set_fsr(uint8_t* m, uint32_t n, uint32_t value) {
  m[PIC_FSR0L + 2 * n] = static_cast<uint8_t>(value);
  m[PIC_FSR0H + 2 * n] = static_cast<uint8_t>(value >> 8);
}

// Bit 5 is the sign: 0x1F gives 31, 0x20 gives -32 and 0x3F gives -1.
inline int32_t sign6(uint32_t k) { return static_cast<int32_t>(k & 0x3F) - ((k & 0x20) ? 64 : 0); }

// MOVIW and MOVWI with pre/post increment or decrement (00 0000 0001 xnmm).
void move_indirect(pic16f1_t* pic, uint32_t w) {
  uint8_t* m = pic->mem;
  uint32_t n = (w >> 2) & 1;
  uint32_t mode = w & 3;
  uint32_t f = fsr(m, n);
  // Modes 0 and 1 step the pointer before the access, modes 2 and 3 after it. Word 0x0012 is a
  // read through FSR0 in mode 2: with FSR0 at 0x2000 it loads that byte and leaves 0x2001.
  if (mode == 0) f = (f + 1) & 0xFFFF;
  if (mode == 1) f = (f - 1) & 0xFFFF;
  set_fsr(m, n, f);
  if (w & 0x08) {
    pic16f1_write_fsr(pic, f, m[PIC_WREG]);
  } else {
    uint8_t v = pic16f1_read_fsr(pic, f);
    m[PIC_WREG] = v;
    set_z(m, v);
  }
  // The step starts from the saved f, not from the register, so in these modes a store that landed
  // on the FSR itself is replaced by the stepped pointer.
  if (mode == 2) set_fsr(m, n, f + 1);
  if (mode == 3) set_fsr(m, n, f - 1);
}

// 00 0000 0xxx xxxx: the control group.
uint32_t execute_control(pic16f1_t* pic, uint32_t w) {
  uint8_t* m = pic->mem;
  switch (w) {
    case 0x0001:
      pic16f1_reset(pic);
      return 1;
    case 0x0008:
      pic->pc = pop(pic);
      return 2;
    case 0x0009:
      // With GIE set again, step_one looks for interrupts before its next fetch, so a source still
      // pending re-enters the handler before the interrupted code runs another instruction.
      pic->pc = pop(pic);
      // The copy bypasses pic16f1_write on purpose of the value: that route would keep the current
      // TO and PD bits, while this one brings back the whole STATUS byte.
      for (int i = 0; i < 8; i++) m[shadowed[i]] = m[PIC_STATUS_SHAD + i];
      m[PIC_INTCON] |= PIC_INTCON_GIE;
      return 2;
    case 0x000A:
      push(pic, pic->pc);
      pic->pc = ((m[PIC_PCLATH] & 0x7Fu) << 8) | m[PIC_WREG];
      return 2;
    case 0x000B:
      // W is unsigned and pc already points past this word, so the jump goes 0 to 255 words
      // forward, wrapping at the end of program memory.
      pic->pc = (pic->pc + m[PIC_WREG]) & 0x7FFF;
      return 2;
    case 0x0060:
      pic16f1_write(pic, PIC_TRISA, m[PIC_WREG]);
      return 1;
    case 0x0061:
      pic16f1_write(pic, PIC_TRISA + 1, m[PIC_WREG]);
      return 1;
    case 0x0062:
      // Going through the register write brings timer 0 up to date under the old setting before
      // its prescaler changes.
      pic16f1_write(pic, PIC_OPTION_REG, m[PIC_WREG]);
      return 1;
    case 0x0063:
      // A source that is already pending keeps the core awake even with GIE clear, because
      // pic16f1_interrupt_pending does not look at GIE.
      if (pic16f1_interrupt_pending(pic)) {
        m[PIC_STATUS] |= PIC_STATUS_TO | PIC_STATUS_PD;
      } else {
        pic->flags |= PIC16F1_FLAG_ASLEEP;
        m[PIC_STATUS] = static_cast<uint8_t>((m[PIC_STATUS] | PIC_STATUS_TO) & ~PIC_STATUS_PD);
      }
      return 1;
    case 0x0064:
      m[PIC_STATUS] |= PIC_STATUS_TO;
      return 1;
    default:
      break;
  }
  if (w >= 0x10 && w <= 0x1F)
    move_indirect(pic, w);
  else if (w >= 0x20 && w <= 0x3F)
    m[PIC_BSR] = static_cast<uint8_t>(w & 0x1F);
  // Words of this group that match nothing above, 0x0000 among them, take one cycle and change
  // nothing.
  return 1;
}

// The byte operations 00 oooo dfff ffff (oooo 2 to 15).
[[gnu::always_inline]] inline uint32_t execute_byte(pic16f1_t* pic, uint32_t w) {
  uint8_t* m = pic->mem;
  uint32_t a = file_address(pic, w & 0x7F);
  bool to_file = (w & 0x80) != 0;
  uint32_t op = (w >> 8) & 0x0F;
  bool plain = plain_ram(a);
  // The operand is read just once because register reads can have side effects. A port gives its
  // latch if the result returns to the file, but its pin levels if the result goes to W.
  uint8_t f = plain ? m[a] : to_file ? read_modify(pic, a) : pic16f1_read(pic, a);
  // Taken before the switch so that the rotates shift in the old C while storing the new one.
  uint8_t st = m[PIC_STATUS];
  uint32_t r;
  uint32_t cycles = 1;
  bool z = false;  // the operation sets Z from its result
  switch (op) {
    case 0x2:
      r = add_with_flags(m, f, (~m[PIC_WREG]) & 0xFF, 1);
      break;
    case 0x3:
      r = (f - 1) & 0xFF;
      z = true;
      break;
    case 0x4:
      r = f | m[PIC_WREG];
      z = true;
      break;
    case 0x5:
      r = f & m[PIC_WREG];
      z = true;
      break;
    case 0x6:
      r = f ^ m[PIC_WREG];
      z = true;
      break;
    case 0x7:
      r = add_with_flags(m, f, m[PIC_WREG], 0);
      break;
    case 0x8:
      r = f;
      z = true;
      break;
    case 0x9:
      r = (~f) & 0xFF;
      z = true;
      break;
    case 0xA:
      r = (f + 1) & 0xFF;
      z = true;
      break;
    case 0xB:
      r = (f - 1) & 0xFF;
      break;
    case 0xC:
      // C is bit 0 of STATUS, so shifting it by 7 makes it the new top bit: 0x01 with C set
      // becomes 0x80, and C stays set from the bit shifted out.
      r = (f >> 1) | ((st & PIC_STATUS_C) << 7);
      set_carry(m, f & 1);
      break;
    case 0xD:
      r = ((f << 1) | (st & PIC_STATUS_C)) & 0xFF;
      set_carry(m, f & 0x80);
      break;
    case 0xE:
      r = ((f << 4) | (f >> 4)) & 0xFF;
      break;
    default:
      r = (f + 1) & 0xFF;
      break;
  }
  if (!to_file)
    m[PIC_WREG] = static_cast<uint8_t>(r);
  else if (plain)
    m[a] = static_cast<uint8_t>(r);
  else
    pic16f1_write(pic, a, static_cast<uint8_t>(r));
  // Z is set after the store, so when the target is STATUS itself, Z reflects the result and not
  // the byte just written.
  if (z) set_z(m, r);
  if ((op == 0xB || op == 0xF) && r == 0) cycles = skip(pic);
  return cycles;
}

// The shifts and the additions and subtractions with carry (11 oooo dfff ffff).
[[gnu::always_inline]] inline uint32_t execute_shift(pic16f1_t* pic, uint32_t w) {
  uint8_t* m = pic->mem;
  uint32_t a = file_address(pic, w & 0x7F);
  bool to_file = (w & 0x80) != 0;
  uint8_t f = to_file ? read_modify(pic, a) : read_file(pic, a);
  uint32_t carry = m[PIC_STATUS] & PIC_STATUS_C;
  uint32_t r;
  switch ((w >> 8) & 0x0F) {
    case 0x5:
      r = (f << 1) & 0xFF;
      break;
    case 0x6:
      r = f >> 1;
      break;
    case 0x7:
      // Bit 7 is copied back to keep the sign: 0x81 becomes 0xC0 with C set.
      r = (f >> 1) | (f & 0x80);
      break;
    case 0xB:
      // A clear C is a borrow from the byte below, so this yields f - W - 1 then and f - W
      // otherwise, which lets multi-byte subtractions chain.
      r = add_with_flags(m, f, (~m[PIC_WREG]) & 0xFF, carry);
      break;
    default:
      r = add_with_flags(m, f, m[PIC_WREG], carry);
      break;
  }
  if (to_file)
    write_file(pic, a, static_cast<uint8_t>(r));
  else
    m[PIC_WREG] = static_cast<uint8_t>(r);
  uint32_t op = (w >> 8) & 0x0F;
  if (op >= 0x5 && op <= 0x7) {
    // The shifted-out bit comes from the saved operand, as the register may already hold the
    // result. Setting flags after the store also lets them survive a shift of STATUS.
    set_carry(m, op == 0x5 ? (f & 0x80) : (f & 1));
    set_z(m, r);
  }
  return 1;
}

[[gnu::always_inline]] inline uint32_t execute_bit(pic16f1_t* pic, uint32_t w) {
  uint32_t a = file_address(pic, w & 0x7F);
  uint8_t bit = static_cast<uint8_t>(1u << ((w >> 7) & 7));
  switch ((w >> 10) & 3) {
    case 0:
      // The whole byte is written back, so the register's write rules apply to all eight bits and
      // not just to the one being cleared.
      write_file(pic, a, static_cast<uint8_t>(read_modify(pic, a) & ~bit));
      return 1;
    case 1:
      write_file(pic, a, static_cast<uint8_t>(read_modify(pic, a) | bit));
      return 1;
    case 2:
      // Bit tests read through read_file, so on a port they see the pins and not the latches.
      return (read_file(pic, a) & bit) ? 1 : skip(pic);
    default:
      return (read_file(pic, a) & bit) ? skip(pic) : 1;
  }
}

[[gnu::always_inline]] inline uint32_t execute_literal(pic16f1_t* pic, uint32_t w) {
  uint8_t* m = pic->mem;
  uint32_t k = w & 0xFF;
  switch ((w >> 8) & 0x0F) {
    case 0x0:
      m[PIC_WREG] = static_cast<uint8_t>(k);
      return 1;
    case 0x1:
      if (w & 0x80) {
        m[PIC_PCLATH] = static_cast<uint8_t>(k & 0x7F);
      } else {
        uint32_t n = (w >> 6) & 1;
        set_fsr(m, n, fsr(m, n) + static_cast<uint32_t>(sign6(w)));
      }
      return 1;
    case 0x2:
    case 0x3: {
      // Nine signed bits reach from -256 to 255 words, counted from the next word. 0x33FF has
      // offset -1 and so branches to itself.
      int32_t offset = static_cast<int32_t>(w & 0x1FF) - ((w & 0x100) ? 512 : 0);
      pic->pc = (pic->pc + static_cast<uint32_t>(offset)) & 0x7FFF;
      return 2;
    }
    case 0x4:
      m[PIC_WREG] = static_cast<uint8_t>(k);
      pic->pc = pop(pic);
      return 2;
    case 0x8:
      m[PIC_WREG] |= static_cast<uint8_t>(k);
      set_z(m, m[PIC_WREG]);
      return 1;
    case 0x9:
      m[PIC_WREG] &= static_cast<uint8_t>(k);
      set_z(m, m[PIC_WREG]);
      return 1;
    case 0xA:
      m[PIC_WREG] ^= static_cast<uint8_t>(k);
      set_z(m, m[PIC_WREG]);
      return 1;
    case 0xC:
      m[PIC_WREG] = add_with_flags(m, k, (~m[PIC_WREG]) & 0xFF, 1);
      return 1;
    case 0xE:
      m[PIC_WREG] = add_with_flags(m, m[PIC_WREG], k, 0);
      return 1;
    case 0xF: {
      uint32_t n = (w >> 6) & 1;
      // The offset applies to this access alone; the FSR keeps its value, and the sum wraps at 16
      // bits.
      uint32_t address = (fsr(m, n) + static_cast<uint32_t>(sign6(w))) & 0xFFFF;
      if (w & 0x80) {
        pic16f1_write_fsr(pic, address, m[PIC_WREG]);
      } else {
        m[PIC_WREG] = pic16f1_read_fsr(pic, address);
        set_z(m, m[PIC_WREG]);
      }
      return 1;
    }
    default:
      return execute_shift(pic, w);
  }
}

// One jump table over bits 13..8 of the word.
[[gnu::always_inline]] inline uint32_t execute(pic16f1_t* pic, uint32_t w) {
  uint8_t* m = pic->mem;
  switch (w >> 8) {
    case 0x00:
      if (w < 0x0080) return execute_control(pic, w);
      write_file(pic, file_address(pic, w & 0x7F), m[PIC_WREG]);
      return 1;
    case 0x01:
      if (w & 0x80)
        write_file(pic, file_address(pic, w & 0x7F), 0);
      else
        m[PIC_WREG] = 0;
      // Set after the write, so clearing STATUS still ends with Z set.
      m[PIC_STATUS] |= PIC_STATUS_Z;
      return 1;
    case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09:
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E: case 0x0F:
      return execute_byte(pic, w);
    case 0x10: case 0x11: case 0x12: case 0x13: case 0x14: case 0x15: case 0x16: case 0x17:
    case 0x18: case 0x19: case 0x1A: case 0x1B: case 0x1C: case 0x1D: case 0x1E: case 0x1F:
      return execute_bit(pic, w);
    case 0x20: case 0x21: case 0x22: case 0x23: case 0x24: case 0x25: case 0x26: case 0x27:
      push(pic, pic->pc);
      // The word supplies 11 bits and PCLATH bits 3 to 6 supply the upper four: PCLATH 0x18 with
      // word 0x2123 goes to 0x1923. The caller's code must therefore have PCLATH set for the
      // target's 2K page.
      pic->pc = ((m[PIC_PCLATH] & 0x78u) << 8) | (w & 0x7FF);
      return 2;
    case 0x28: case 0x29: case 0x2A: case 0x2B: case 0x2C: case 0x2D: case 0x2E: case 0x2F:
      pic->pc = ((m[PIC_PCLATH] & 0x78u) << 8) | (w & 0x7FF);
      return 2;
    default:
      return execute_literal(pic, w);
  }
}

// One instruction, interrupt entry or sleeping stretch, timers included.
[[gnu::always_inline]] inline int64_t step_one(pic16f1_t* pic, int64_t limit) {
  uint32_t cycles;
  // One test covers sleep, pending completions, the hook and GIE.
  if (__builtin_expect((pic->flags & (PIC16F1_FLAG_ASLEEP | PIC16F1_FLAG_HOOK)) | (pic->mem[PIC_INTCON] & PIC_INTCON_GIE), 0)) {
    // The limit matters only here; an awake instruction runs whole even if it exceeds what is
    // left.
    if (pic->flags & PIC16F1_FLAG_ASLEEP) return pic16f1_sleep_stretch(pic, limit);
    if ((pic->mem[PIC_INTCON] & PIC_INTCON_GIE) && pic16f1_interrupt_pending(pic)) {
      enter_interrupt(pic);
      cycles = 2;
      pic->cycle += cycles;
      if (pic->cycle >= pic->next_event) pic16f1_advance(pic, cycles);
      return cycles;
    }
    if (pic->io.instruction_hook) {
      // Scheduled timers lag behind the cycle count, so they are updated first for a hook that
      // inspects their registers.
      pic16f1_timers_catch_up(pic);
      pic->io.instruction_hook(pic->io.user, pic->pc);
    }
  }
  uint32_t pc = pic->pc;
  uint32_t w = pic->program[pc];  // loaded as 14-bit words; larger ones decode harmlessly
  // Advanced before execution because calls push this value, relative jumps count from it and
  // skips step over the word it points to.
  pic->pc = (pc + 1) & 0x7FFF;
  // Cleared here and added after execution; memory accesses raise it on the way. An addition to
  // PCL thus costs 1 + 1 = 2 cycles.
  pic->extra_cycles = 0;
  cycles = execute(pic, w);
  cycles += pic->extra_cycles;
  // Time moves after execution, so a transfer started by this instruction is timed from the cycle
  // at which the instruction began.
  pic->cycle += cycles;
  if (pic->cycle >= pic->next_event) pic16f1_advance(pic, cycles);
  return cycles;
}

}  // namespace

bool pic16f1_interrupt_pending(const pic16f1_t* pic) {
  const uint8_t* m = pic->mem;
  uint8_t intcon = m[PIC_INTCON];
  // The enables in bits 3 to 5 line up with their flags in bits 0 to 2 after the shift. GIE is
  // left to the caller, since waking from sleep does not need it.
  if (intcon & (intcon >> 3) & 0x07) return true;
  if (!(intcon & PIC_INTCON_PEIE)) return false;
  // TXIF is derived, not stored: it is set whenever no byte is waiting, so enabling it with an
  // idle transmitter makes an interrupt pending at once.
  uint8_t pir1 = static_cast<uint8_t>((m[PIC_PIR1] & ~PIC_PIR1_TXIF) | ((pic->flags & PIC16F1_FLAG_TX) ? 0 : PIC_PIR1_TXIF));
  return (pir1 & m[PIC_PIE1]) || (m[PIC_PIR2] & m[PIC_PIE2]);
}

void pic16f1_reset(pic16f1_t* pic) {
  static const uint16_t cleared[][2] = {{0x000, 0x01F}, {0x08C, 0x09F}, {0x10C, 0x11F}, {0x18C, 0x19F},
                                        {0x20D, 0x217}, {0x291, 0x29A}, {0x394, 0x396}, {0xFE4, 0xFEF}};
  uint8_t* m = pic->mem;
  for (const auto& range : cleared) std::memset(m + range[0], 0, range[1] - range[0] + 1u);
  for (int i = 0; i < 5; i++) m[PIC_TRISA + i] = 0xFF;
  m[PIC_OPTION_REG] = 0xFF;
  m[PIC_STATUS] = PIC_STATUS_TO | PIC_STATUS_PD;
  m[PIC_PIR1] = PIC_PIR1_TXIF;
  m[PIC_TXSTA] = PIC_TXSTA_TRMT;
  pic->pc = 0;
  // Dropping the flags wakes the core and cancels pending transfers, so their due times need no
  // clearing. The cycle counter is left running.
  pic->flags = pic->io.instruction_hook ? PIC16F1_FLAG_HOOK : 0;
  pic->pwm[0] = pic->pwm[1] = 0;
  pic->t0_presc = pic->t1_presc = pic->t2_presc = pic->t2_postsc = 0;
  pic->duty[0] = pic->duty[1] = 0;
  pic->tx_done = 0;
  // The value update_frame_time gives for a zero divisor at 16 cycles per bit.
  pic->tx_frame = 16 * 10;
  pic->extra_cycles = 0;
  pic16f1_timers_resume(pic);
}

void pic16f1_build(pic16f1_t* pic, const pic16f1_io_t* io) {
  std::memset(pic, 0, sizeof *pic);
  // Copied after the clear and before the reset, which derives the hook flag from it. Without
  // wiring, every callback stays null.
  if (io) pic->io = *io;
  pic->pins[2] = 0x80;
  pic->supply_volts = 3.0;
  pic->temperature_c = 20.0;
  pic16f1_reset(pic);
}

// Outside a run or step the timers' registers are up to date, and what was
// changed between them (a restored state, an edit) is taken as it stands.
int64_t pic16f1_step(pic16f1_t* pic, int64_t limit) {
  pic16f1_timers_resume(pic);
  int64_t cycles = step_one(pic, limit);
  pic16f1_timers_catch_up(pic);
  return cycles;
}

void pic16f1_run(pic16f1_t* pic, int64_t n) {
  // An overrun is carried as a negative balance: if a run of 1 cycle executes a 2-cycle
  // instruction, -1 remains and the next run of 1 executes nothing.
  int64_t balance = pic->balance + n;
  pic16f1_timers_resume(pic);
  while (balance > 0) balance -= step_one(pic, balance);
  pic16f1_timers_catch_up(pic);
  pic->balance = balance;
}

void pic16f1_set_pins(pic16f1_t* pic, int port, uint8_t value, uint8_t mask) {
  if (port < 0 || port > 4) return;
  uint8_t old = pic->pins[port];
  uint8_t now = static_cast<uint8_t>((old & ~mask) | (value & mask));
  pic->pins[port] = now;
  uint8_t* m = pic->mem;
  if (port == 1) {
    uint8_t rising = static_cast<uint8_t>(now & ~old);
    uint8_t falling = static_cast<uint8_t>(old & ~now);
    // Each pin has separate enables for rising and falling edges. The flags accumulate until the
    // program clears them, so a short pulse is not lost.
    uint8_t flagged = static_cast<uint8_t>((rising & m[PIC_IOCBP]) | (falling & m[PIC_IOCBN]));
    if (flagged) {
      m[PIC_IOCBF] |= flagged;
      m[PIC_INTCON] |= PIC_INTCON_IOCIF;
    }
    bool rising_edge = (m[PIC_OPTION_REG] & PIC_OPTION_INTEDG) != 0;
    if ((rising_edge ? rising : falling) & 1) m[PIC_INTCON] |= PIC_INTCON_INTF;
  }
  // Waking needs an enabled source but not GIE; with GIE clear the program simply continues after
  // the sleep instruction.
  if ((pic->flags & PIC16F1_FLAG_ASLEEP) && pic16f1_interrupt_pending(pic)) {
    pic->flags &= static_cast<uint8_t>(~PIC16F1_FLAG_ASLEEP);
    m[PIC_STATUS] |= PIC_STATUS_PD;
  }
}
