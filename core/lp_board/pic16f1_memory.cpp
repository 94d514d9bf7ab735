// Data memory of the PIC16F1 core: the register map by full address and
// through the FSRs, with each special register's read and write rules.
#include <cstring>

#include "core/lp_board/pic16f1.h"

namespace {

// Core registers and common RAM exist once; every bank shows them.
inline uint32_t pic_normalise(uint32_t address) {
  // Folds a full address onto the single copy: 0x18B becomes 0x0B and 0x1F5 becomes 0x75, while
  // 0x18C stays. The switches below can then compare against one address per register.
  uint32_t offset = address & 0x7F;
  if (offset < 0x0C || offset >= 0x70) return offset;
  return address & 0xFFF;
}

inline uint16_t fsr_value(const pic16f1_t* pic, int n) {
  return static_cast<uint16_t>(pic->mem[PIC_FSR0L + 2 * n] | (pic->mem[PIC_FSR0H + 2 * n] << 8));
}

bool transmission_pending(const pic16f1_t* pic) { return (pic->flags & PIC16F1_FLAG_TX) != 0; }

uint8_t port_value(const pic16f1_t* pic, int port) {
  uint8_t lat = pic->mem[PIC_LATA + port];
  uint8_t tris = pic->mem[PIC_TRISA + port];
  // Output bits (TRIS clear) read back the latch and input bits read the outside level.
  uint8_t value = static_cast<uint8_t>((lat & ~tris) | (tris & pic->pins[port]));
  // While timer 2 runs, a CCP module in PWM mode takes over its port C pin from the latch: bit 2
  // for the first, bit 1 for the second, and only if that pin is an output.
  if (port == 2 && (pic->mem[PIC_T2CON] & PIC_T2CON_TMR2ON)) {
    if ((pic->mem[PIC_CCP1CON] & 0x0C) == 0x0C && !(tris & 0x04))
      value = static_cast<uint8_t>((value & ~0x04) | (pic->pwm[0] ? 0x04 : 0));
    if ((pic->mem[PIC_CCP2CON] & 0x0C) == 0x0C && !(tris & 0x02))
      value = static_cast<uint8_t>((value & ~0x02) | (pic->pwm[1] ? 0x02 : 0));
  }
  return value;
}

void update_frame_time(pic16f1_t* pic) {
  uint32_t brg = pic->mem[PIC_SPBRGL];
  uint32_t scale = 16;
  if (pic->mem[PIC_BAUDCON] & PIC_BAUDCON_BRG16) {
    brg |= static_cast<uint32_t>(pic->mem[PIC_SPBRGH]) << 8;
    scale = 1;
  } else if (pic->mem[PIC_TXSTA] & PIC_TXSTA_BRGH) {
    scale = 4;
  }
  // Ten bit times make a frame. With BRG16 clear, BRGH set and SPBRGL 25 that is 4 * 26 * 10 =
  // 1040 cycles. A frame already under way keeps its due time, because tx_done was computed when
  // it started.
  pic->tx_frame = scale * (brg + 1) * 10;
}

void write_txreg(pic16f1_t* pic, uint8_t value) {
  pic->mem[PIC_TXREG] = value;
  // With the transmitter disabled the byte stays in the register and nothing is scheduled.
  if (!(pic->mem[PIC_TXSTA] & PIC_TXSTA_TXEN)) return;
  pic->tx_byte = value;
  // Must be tested before the flag is set below. If a byte is pending or the last frame has not
  // run out, tx_done is left as it is.
  if (!transmission_pending(pic) && pic->cycle >= pic->tx_done) pic->tx_done = pic->cycle + pic->tx_frame;
  pic->flags |= PIC16F1_FLAG_TX;
  pic16f1_update_schedule(pic);
}

void write_sspbuf(pic16f1_t* pic, uint8_t value) {
  uint8_t con = pic->mem[PIC_SSP1CON1];
  uint8_t mode = con & 0x0F;
  if (!(con & PIC_SSP1CON1_SSPEN) || mode > 2) return;
  // A write during a transfer is refused: the collision bit is set, and the running byte and its
  // due time stay untouched.
  if (pic->flags & PIC16F1_FLAG_SPI) {
    pic->mem[PIC_SSP1CON1] = static_cast<uint8_t>(con | PIC_SSP1CON1_WCOL);
    return;
  }
  // Eight bits at 1, 4 or 16 cycles each, indexed by the mode, which the check above limits to 0
  // to 2.
  static const uint32_t transfer_cycles[3] = {8, 32, 128};
  pic->ssp_tx = value;
  pic->mem[PIC_SSP1STAT] &= static_cast<uint8_t>(~PIC_SSP1STAT_BF);
  pic->ssp_done = pic->cycle + transfer_cycles[mode];
  pic->flags |= PIC16F1_FLAG_SPI;
  pic16f1_update_schedule(pic);
}

void write_adcon0(pic16f1_t* pic, uint8_t value) {
  pic->mem[PIC_ADCON0] = value;
  if (!(value & PIC_ADCON0_ADON)) {
    // Switching the converter off abandons a conversion in progress.
    pic->flags &= static_cast<uint8_t>(~PIC16F1_FLAG_ADC);
  } else if ((value & PIC_ADCON0_GO) && !(pic->flags & PIC16F1_FLAG_ADC)) {
    // The channel sits in bits 2 to 6 and is latched at the start, so 0x0F selects channel 3.
    // Writes during a conversion neither restart it nor change its channel.
    pic->adc_channel = static_cast<uint8_t>((value >> 2) & 0x1F);
    pic->adc_done = pic->cycle + PIC16F1_ADC_CYCLES;
    pic->flags |= PIC16F1_FLAG_ADC;
  }
  pic16f1_update_schedule(pic);
}

// IOCIF is a summary of IOCBF, so it has to be recomputed after each change of those flags.
void update_iocif(pic16f1_t* pic) {
  if (pic->mem[PIC_IOCBF])
    pic->mem[PIC_INTCON] |= PIC_INTCON_IOCIF;
  else
    pic->mem[PIC_INTCON] &= static_cast<uint8_t>(~PIC_INTCON_IOCIF);
}

inline void tell_ports(pic16f1_t* pic) {
  if (pic->io.port_write) pic->io.port_write(pic->io.user, pic);
}

// The stack's top-of-stack registers after a write to them.
void write_tos(pic16f1_t* pic) {
  // Both halves are stored together, so a write to one register keeps the other half of the entry
  // as last loaded or written.
  pic->stack[pic16f1_top_index(pic)] = static_cast<uint16_t>((pic->mem[PIC_TOSL] | (pic->mem[PIC_TOSH] << 8)) & 0x7FFF);
}

}  // namespace

uint8_t pic16f1_read(pic16f1_t* pic, uint32_t address) {
  address = pic_normalise(address);
  switch (address) {
    case PIC_INDF0:
      return pic16f1_read_fsr(pic, fsr_value(pic, 0));
    case PIC_INDF1:
      return pic16f1_read_fsr(pic, fsr_value(pic, 1));
    case PIC_PCL:
      // Taken from pc, which already points past the current instruction; the byte stored in mem
      // is not kept in step with it.
      return static_cast<uint8_t>(pic->pc);
    case PIC_PORTA:
    case PIC_PORTB:
    case PIC_PORTC:
    case PIC_PORTD:
    case PIC_PORTE:
      return port_value(pic, static_cast<int>(address - PIC_PORTA));
    case PIC_PIR1:
      return static_cast<uint8_t>((pic->mem[PIC_PIR1] & ~PIC_PIR1_TXIF) |
                                  (transmission_pending(pic) ? 0 : PIC_PIR1_TXIF));
    case PIC_TXSTA: {
      // TRMT needs more than an empty buffer: the time of the last frame must have run out as
      // well.
      bool idle = !transmission_pending(pic) && pic->cycle >= pic->tx_done;
      return static_cast<uint8_t>((pic->mem[PIC_TXSTA] & ~PIC_TXSTA_TRMT) | (idle ? PIC_TXSTA_TRMT : 0));
    }
    case PIC_SSP1BUF:
      // Reading the buffer acknowledges the received byte, so even a read whose value is discarded
      // clears BF.
      pic->mem[PIC_SSP1STAT] &= static_cast<uint8_t>(~PIC_SSP1STAT_BF);
      return pic->mem[PIC_SSP1BUF];
    case PIC_TMR0:
    case PIC_TMR1L:
    case PIC_TMR1H:
      // The stored counts may be many cycles old, as scheduled timers are updated only on demand.
      pic16f1_timers_catch_up(pic);
      return pic->mem[address];
    default:
      return pic->mem[address];
  }
}

void pic16f1_write(pic16f1_t* pic, uint32_t address, uint8_t value) {
  address = pic_normalise(address);
  uint8_t* m = pic->mem;
  switch (address) {
    case PIC_INDF0:
      pic16f1_write_fsr(pic, fsr_value(pic, 0), value);
      return;
    case PIC_INDF1:
      pic16f1_write_fsr(pic, fsr_value(pic, 1), value);
      return;
    case PIC_PCL:
      m[PIC_PCL] = value;
      // A jump within the page chosen by PCLATH: 0x02 there and a value of 0x10 lead to 0x0210.
      // The extra cycle makes a computed jump cost two.
      pic->pc = ((m[PIC_PCLATH] & 0x7Fu) << 8) | value;
      pic->extra_cycles = static_cast<uint8_t>(pic->extra_cycles + 1);
      return;
    case PIC_STATUS:
      // TO and PD can't be changed by a write; the low three bits are the arithmetic flags.
      m[PIC_STATUS] = static_cast<uint8_t>((m[PIC_STATUS] & (PIC_STATUS_TO | PIC_STATUS_PD)) | (value & 0x07));
      return;
    case PIC_BSR:
      // Five bits select 32 banks of 128 bytes, exactly the size of mem, so banked addresses stay
      // in range.
      m[PIC_BSR] = value & 0x1F;
      return;
    case PIC_PCLATH:
      m[PIC_PCLATH] = value & 0x7F;
      return;
    case PIC_INTCON:
      // IOCIF ignores the written value; the program clears it by clearing the flags in IOCBF.
      m[PIC_INTCON] = static_cast<uint8_t>((value & ~PIC_INTCON_IOCIF) | (m[PIC_IOCBF] ? PIC_INTCON_IOCIF : 0));
      return;
    case PIC_PORTA:
    case PIC_PORTB:
    case PIC_PORTC:
    case PIC_PORTD:
    case PIC_PORTE:
      // Writing a port sets its latch; the pin levels in pins change only from outside.
      m[address - PIC_PORTA + PIC_LATA] = value;
      tell_ports(pic);
      return;
    case PIC_LATA:
    case PIC_LATB:
    case PIC_LATC:
    case PIC_LATD:
    case PIC_LATE:
    case PIC_TRISA:
    case PIC_TRISA + 1:
    case PIC_TRISA + 2:
    case PIC_TRISA + 3:
    case PIC_TRISE:
      m[address] = value;
      tell_ports(pic);
      return;
    case PIC_PIR1:
      m[PIC_PIR1] = value & static_cast<uint8_t>(~(PIC_PIR1_RCIF | PIC_PIR1_TXIF));
      return;
    case PIC_PIR2:
      m[PIC_PIR2] = value & static_cast<uint8_t>(~0x68);
      return;
    case PIC_TMR0:
      // Catching up first settles the elapsed cycles on the old count. Done after the store, it
      // would add them to the new value. The schedule is then rebuilt because the next overflow
      // has moved.
      pic16f1_timers_catch_up(pic);
      m[PIC_TMR0] = value;
      pic->t0_presc = 0;
      pic16f1_update_schedule(pic);
      return;
    case PIC_TMR1L:
    case PIC_TMR1H:
      pic16f1_timers_catch_up(pic);
      m[address] = value;
      pic16f1_update_schedule(pic);
      return;
    case PIC_OPTION_REG:
      // The cycles so far must be counted at the old prescaler setting before the new one takes
      // effect.
      pic16f1_timers_catch_up(pic);
      m[PIC_OPTION_REG] = value;
      pic->t0_presc = 0;
      pic16f1_update_schedule(pic);
      return;
    case PIC_T1CON:
      pic16f1_timers_catch_up(pic);
      m[PIC_T1CON] = value;
      pic->t1_presc = 0;
      pic16f1_update_schedule(pic);
      return;
    case PIC_TMR2:
      m[PIC_TMR2] = value;
      pic->t2_presc = 0;
      return;
    case PIC_T2CON:
      m[PIC_T2CON] = value;
      pic->t2_presc = 0;
      // The timer's new state comes first, then the outputs that depend on it, and the board is
      // told last so that it sees both.
      pic16f1_update_schedule(pic);
      pic16f1_update_pwm(pic);
      tell_ports(pic);
      return;
    case PIC_CCP1CON:
    case PIC_CCP2CON:
      m[address] = value;
      pic16f1_update_pwm(pic);
      tell_ports(pic);
      return;
    case PIC_ADCON0:
      write_adcon0(pic, value);
      return;
    case PIC_TXREG:
      write_txreg(pic, value);
      return;
    case PIC_RCSTA:
      m[PIC_RCSTA] = static_cast<uint8_t>((value & ~0x04) | (m[PIC_RCSTA] & 0x04));
      return;
    case PIC_TXSTA:
      // TRMT is read-only, and the frame time is recomputed because BRGH lives in this register.
      m[PIC_TXSTA] = static_cast<uint8_t>((value & ~PIC_TXSTA_TRMT) | (m[PIC_TXSTA] & PIC_TXSTA_TRMT));
      update_frame_time(pic);
      return;
    case PIC_SPBRGL:
    case PIC_SPBRGH:
    case PIC_BAUDCON:
      m[address] = value;
      update_frame_time(pic);
      return;
    case PIC_SSP1BUF:
      write_sspbuf(pic, value);
      return;
    case PIC_SSP1STAT:
      m[PIC_SSP1STAT] = static_cast<uint8_t>((value & 0xC0) | (m[PIC_SSP1STAT] & PIC_SSP1STAT_BF));
      return;
    case PIC_IOCBF:
      // Writing 0 clears a flag and writing 1 leaves it as it was, so the program can't raise a
      // flag here.
      m[PIC_IOCBF] &= value;
      update_iocif(pic);
      return;
    case PIC_STKPTR:
      m[PIC_STKPTR] = value & 0x1F;
      // Moving the pointer exposes a different entry, so TOSL and TOSH are reloaded to match it.
      pic16f1_load_tos(pic);
      return;
    case PIC_TOSL:
      m[PIC_TOSL] = value;
      write_tos(pic);
      return;
    case PIC_TOSH:
      m[PIC_TOSH] = value & 0x7F;
      write_tos(pic);
      return;
    default:
      m[address] = value;
      return;
  }
}

uint8_t pic16f1_read_fsr(pic16f1_t* pic, uint32_t fsr) {
  fsr &= 0xFFFF;
  if (fsr < 0x1000) return fsr < 2 ? 0 : pic16f1_read(pic, fsr);
  if (fsr >= 0x8000) {
    pic->extra_cycles = static_cast<uint8_t>(pic->extra_cycles + 1);
    // Just the low 8 bits of a 14-bit word are reachable this way, which suits tables built from
    // return-with-literal words.
    return static_cast<uint8_t>(pic->program[fsr - 0x8000]);
  }
  if (fsr >= 0x2000 && fsr < 0x2400) {
    uint32_t n = fsr - 0x2000;
    // Linear memory joins the 80 bytes at offsets 0x20 to 0x6F of successive banks, leaving out
    // registers and common RAM. 0x204F is address 0x6F and 0x2050 is 0xA0, the first byte in bank
    // 1.
    return pic->mem[(n / 80) * 128 + 0x20 + n % 80];
  }
  return 0;
}

void pic16f1_write_fsr(pic16f1_t* pic, uint32_t fsr, uint8_t value) {
  fsr &= 0xFFFF;
  if (fsr < 0x1000) {
    if (fsr >= 2) pic16f1_write(pic, fsr, value);
    return;
  }
  if (fsr >= 0x8000) {  // program memory: the write is ignored, the access still costs its cycle
    pic->extra_cycles = static_cast<uint8_t>(pic->extra_cycles + 1);
    return;
  }
  if (fsr >= 0x2000 && fsr < 0x2400) {
    uint32_t n = fsr - 0x2000;
    // The target is always general-purpose RAM, so no register rule is needed and the array is
    // written directly.
    pic->mem[(n / 80) * 128 + 0x20 + n % 80] = value;
  }
}
