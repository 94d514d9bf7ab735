// Timers 0, 1 and 2, the CCP PWM outputs and the completions of SPI
// transfers, conversions and serial frames of the PIC16F1 core.
#include "core/lp_board/pic16f1.h"

namespace {

// Timekeeping is split in two. Timers 0 and 1 on the instruction clock keep stale registers until
// the cycles since timers_at are added in one go, while timer 2 and an externally clocked timer 1
// move forward in pic16f1_advance. The schedule derives from the registers which timer belongs to
// which group, and when the next overflow and the next completion fall due. A change to a timer
// register or a pending transfer therefore needs a new schedule, and the stale counts must be
// caught up before timers_at moves. The PWM outputs follow timer 2 and report level changes
// through port_write.
enum : uint8_t { TIMER0 = 1, TIMER1 = 2, TIMER2 = 4 };

constexpr uint64_t NEVER = ~0ull;

// A rate of zero counts as no external clock, which also keeps pic16f1_sleep_stretch from dividing
// by zero.
bool timer1_external(const pic16f1_t* pic) {
  uint8_t con = pic->mem[PIC_T1CON];
  return (con & 0xC0) == 0x80 && (con & PIC_T1CON_T1SYNC) && pic->t1cki_hz != 0;
}

void count_timer1(pic16f1_t* pic) {
  uint8_t* m = pic->mem;
  // The high byte moves only when the low byte wraps, and the flag is set only when both do:
  // 0x12FF becomes 0x1300, 0xFFFF becomes 0 with TMR1IF.
  if (++m[PIC_TMR1L] == 0 && ++m[PIC_TMR1H] == 0) m[PIC_PIR1] |= PIC_PIR1_TMR1IF;
}

uint32_t timer0_divide(const pic16f1_t* pic) {
  uint8_t option = pic->mem[PIC_OPTION_REG];
  // PSA bypasses the prescaler. Otherwise the ratio starts at 2, so a PS of 3 gives 2 << 3 = 16.
  return (option & PIC_OPTION_PSA) ? 1u : 2u << (option & PIC_OPTION_PS);
}

uint32_t timer1_divide(const pic16f1_t* pic) { return 1u << ((pic->mem[PIC_T1CON] >> 4) & 3); }

void advance_timer0(pic16f1_t* pic, uint64_t cycles) {
  uint32_t divide = timer0_divide(pic);
  // The remainder carries over between calls: at a ratio of 16, 10 left over plus 30 cycles give 2
  // ticks and leave 8.
  uint64_t total = pic->t0_presc + cycles;
  uint64_t ticks = total / divide;
  pic->t0_presc = divide == 1 ? 0 : static_cast<uint32_t>(total % divide);
  uint64_t sum = pic->mem[PIC_TMR0] + ticks;
  // However many overflows a batch spans, the flag is set once and the count is kept modulo 256:
  // 250 plus 10 ticks leaves 4.
  if (sum > 0xFF) pic->mem[PIC_INTCON] |= PIC_INTCON_TMR0IF;
  pic->mem[PIC_TMR0] = static_cast<uint8_t>(sum);
}

// Timer 1 on the instruction clock.
void advance_timer1_internal(pic16f1_t* pic, uint64_t cycles) {
  uint8_t* m = pic->mem;
  uint32_t divide = timer1_divide(pic);
  uint64_t total = pic->t1_presc + cycles;
  uint64_t ticks = total / divide;
  pic->t1_presc = static_cast<uint32_t>(total % divide);
  // The two bytes are joined in a wide sum so that the carry out of 16 bits can be seen before it
  // is cut off.
  uint64_t sum = (static_cast<uint32_t>(m[PIC_TMR1H]) << 8 | m[PIC_TMR1L]) + ticks;
  if (sum > 0xFFFF) m[PIC_PIR1] |= PIC_PIR1_TMR1IF;
  m[PIC_TMR1L] = static_cast<uint8_t>(sum);
  m[PIC_TMR1H] = static_cast<uint8_t>(sum >> 8);
}

// Runs at the period match. The duty is latched here, so a new CCPR value takes hold with a new
// period and not in the middle of one. Outputs are only raised here; advance_timer2 lowers them.
void timer2_restart(pic16f1_t* pic) {
  uint8_t* m = pic->mem;
  m[PIC_TMR2] = 0;
  // A postscaler field of 3 sets the flag at every fourth restart: the count runs 1, 2, 3, and 4
  // exceeds 3.
  if (++pic->t2_postsc > ((m[PIC_T2CON] >> 3) & 0x0F)) {
    pic->t2_postsc = 0;
    m[PIC_PIR1] |= PIC_PIR1_TMR2IF;
  }
  bool changed = false;
  static const uint16_t ccp_con[2] = {PIC_CCP1CON, PIC_CCP2CON};
  static const uint16_t ccp_low[2] = {PIC_CCPR1L, PIC_CCPR2L};
  for (int i = 0; i < 2; i++) {
    uint8_t con = m[ccp_con[i]];
    pic->duty[i] = static_cast<uint16_t>(m[ccp_low[i]] * 4 + ((con >> 4) & 3));
    uint8_t level = (con & 0x0C) == 0x0C && pic->duty[i] != 0;
    if (level && !pic->pwm[i]) {
      pic->pwm[i] = 1;
      changed = true;
    }
  }
  if (changed && pic->io.port_write) pic->io.port_write(pic->io.user, pic);
}

void advance_timer2(pic16f1_t* pic, uint32_t cycles) {
  static const uint32_t prescale[4] = {1, 4, 16, 64};
  uint8_t* m = pic->mem;
  uint32_t divide = prescale[m[PIC_T2CON] & 3];
  pic->t2_presc += cycles;
  // Timer 2 goes tick by tick because each tick may hit the period or a duty match. The match is
  // by equality, so a TMR2 already past PR2 runs on through 255 and wraps to 0 without a restart.
  while (pic->t2_presc >= divide) {
    pic->t2_presc -= divide;
    if (m[PIC_TMR2] == m[PIC_PR2])
      timer2_restart(pic);
    else
      m[PIC_TMR2]++;
    bool changed = false;
    for (int i = 0; i < 2; i++) {
      if (pic->pwm[i] && m[PIC_TMR2] == pic->duty[i]) {
        pic->pwm[i] = 0;
        changed = true;
      }
    }
    if (changed && pic->io.port_write) pic->io.port_write(pic->io.user, pic);
  }
}

// Timer 1 on its external clock (T1CKI), which the schedule leaves to
// every step.
void advance_timer1_external(pic16f1_t* pic, uint32_t cycles) {
  // The schedule marks timer 1 as stepped from its source bits alone, so the sync bit and the rate
  // are tested here.
  if (!timer1_external(pic)) return;
  // Each cycle adds the rate, and each full PIC16F1_CYCLES_PER_SECOND is one edge. The rest stays
  // in the phase, so no rounding error builds up.
  pic->t1cki_phase += static_cast<uint64_t>(cycles) * pic->t1cki_hz;
  while (pic->t1cki_phase >= PIC16F1_CYCLES_PER_SECOND) {
    pic->t1cki_phase -= PIC16F1_CYCLES_PER_SECOND;
    count_timer1(pic);
  }
}

// The tests are independent, so events due together all finish in one call. The new schedule at
// the end is needed because next_completion would otherwise stay in the past.
void complete(pic16f1_t* pic) {
  uint8_t* m = pic->mem;
  if ((pic->flags & PIC16F1_FLAG_SPI) && pic->cycle >= pic->ssp_done) {
    pic->flags &= static_cast<uint8_t>(~PIC16F1_FLAG_SPI);
    m[PIC_SSP1BUF] = pic->io.spi_exchange ? pic->io.spi_exchange(pic->io.user, pic->ssp_tx) : 0xFF;
    m[PIC_SSP1STAT] |= PIC_SSP1STAT_BF;
    m[PIC_PIR1] |= PIC_PIR1_SSP1IF;
  }
  if ((pic->flags & PIC16F1_FLAG_ADC) && pic->cycle >= pic->adc_done) {
    pic->flags &= static_cast<uint8_t>(~PIC16F1_FLAG_ADC);
    // The mask holds the result to 10 bits, so ADRESH gets the top two: 0x2A7 is stored as 0x02
    // and 0xA7.
    uint16_t result = pic->io.convert ? pic->io.convert(pic->io.user, pic->adc_channel) & 0x3FF : 0;
    m[PIC_ADRESH] = static_cast<uint8_t>(result >> 8);
    m[PIC_ADRESL] = static_cast<uint8_t>(result);
    m[PIC_ADCON0] &= static_cast<uint8_t>(~PIC_ADCON0_GO);
    m[PIC_PIR1] |= PIC_PIR1_ADIF;
  }
  if ((pic->flags & PIC16F1_FLAG_TX) && pic->cycle >= pic->tx_done) {
    pic->flags &= static_cast<uint8_t>(~PIC16F1_FLAG_TX);
    if (pic->io.transmit_done) pic->io.transmit_done(pic->io.user, pic->tx_byte);
    // The end time moves on by a frame, but the schedule ignores it until the flag is set again.
    pic->tx_done += pic->tx_frame;
  }
  pic16f1_update_schedule(pic);
}

}  // namespace

// Counts with the divider now in the registers, so call it before changing a control register. A
// second call at the same cycle does nothing.
void pic16f1_timers_catch_up(pic16f1_t* pic) {
  uint64_t cycles = pic->cycle - pic->timers_at;
  pic->timers_at = pic->cycle;
  if (!cycles) return;
  if (pic->counted_timers & TIMER0) advance_timer0(pic, cycles);
  if (pic->counted_timers & TIMER1) advance_timer1_internal(pic, cycles);
}

// Drops the cycles since timers_at without counting them; catch up first if they should count.
void pic16f1_timers_resume(pic16f1_t* pic) {
  pic->timers_at = pic->cycle;
  pic16f1_update_schedule(pic);
}

void pic16f1_update_schedule(pic16f1_t* pic) {
  const uint8_t* m = pic->mem;
  uint8_t stepped = 0, counted = 0;
  uint64_t overflow = NEVER;
  if (!(m[PIC_OPTION_REG] & PIC_OPTION_TMR0CS)) {
    counted |= TIMER0;
    // Assumes TMR0 is exact at timers_at. With TMR0 = 250, a ratio of 4 and 1 in the prescaler,
    // the overflow is 6 * 4 - 1 = 23 cycles away.
    uint64_t at = pic->timers_at + (256u - m[PIC_TMR0]) * static_cast<uint64_t>(timer0_divide(pic)) - pic->t0_presc;
    if (at < overflow) overflow = at;
  }
  if (m[PIC_T1CON] & PIC_T1CON_TMR1ON) {
    uint8_t source = m[PIC_T1CON] & 0xC0;
    if (source == 0) {
      counted |= TIMER1;
      uint32_t count = static_cast<uint32_t>(m[PIC_TMR1H]) << 8 | m[PIC_TMR1L];
      uint64_t at = pic->timers_at + (65536u - count) * static_cast<uint64_t>(timer1_divide(pic)) - pic->t1_presc;
      if (at < overflow) overflow = at;
    } else if (source == 0x80) {
      stepped |= TIMER1;
    }
  }
  if (m[PIC_T2CON] & PIC_T2CON_TMR2ON) stepped |= TIMER2;
  pic->timers = stepped;
  pic->counted_timers = counted;
  pic->next_overflow = overflow;
  uint64_t next = NEVER;
  if ((pic->flags & PIC16F1_FLAG_SPI) && pic->ssp_done < next) next = pic->ssp_done;
  if ((pic->flags & PIC16F1_FLAG_ADC) && pic->adc_done < next) next = pic->adc_done;
  if ((pic->flags & PIC16F1_FLAG_TX) && pic->tx_done < next) next = pic->tx_done;
  pic->next_completion = next;
  // Zero is never later than the current cycle, so a stepped timer keeps an event due at all
  // times.
  pic->next_event = stepped ? 0 : (overflow < next ? overflow : next);
}

// Does not move pic->cycle itself; cycles goes to the stepped timers only.
void pic16f1_advance(pic16f1_t* pic, uint32_t cycles) {
  if (pic->cycle >= pic->next_overflow) {
    pic16f1_timers_catch_up(pic);
    // Without a new schedule next_overflow would stay in the past and every later call would catch
    // up again.
    pic16f1_update_schedule(pic);
  }
  uint8_t timers = pic->timers;
  if (timers & TIMER2) advance_timer2(pic, cycles);
  if (timers & TIMER1) advance_timer1_external(pic, cycles);
  if (pic->cycle >= pic->next_completion) complete(pic);
}

// Sets the levels from the registers at once and leaves the latched duty to the next
// timer2_restart. Stopping timer 2 takes both outputs low.
void pic16f1_update_pwm(pic16f1_t* pic) {
  const uint8_t* m = pic->mem;
  bool running = (m[PIC_T2CON] & PIC_T2CON_TMR2ON) != 0;
  static const uint16_t ccp_con[2] = {PIC_CCP1CON, PIC_CCP2CON};
  static const uint16_t ccp_low[2] = {PIC_CCPR1L, PIC_CCPR2L};
  bool changed = false;
  for (int i = 0; i < 2; i++) {
    uint8_t con = m[ccp_con[i]];
    uint32_t duty = m[ccp_low[i]] * 4u + ((con >> 4) & 3);
    uint8_t level = (con & 0x0C) == 0x0C && running && m[PIC_TMR2] < duty;
    if (level != pic->pwm[i]) {
      pic->pwm[i] = level;
      changed = true;
    }
  }
  if (changed && pic->io.port_write) pic->io.port_write(pic->io.user, pic);
}

// Sleep with timer 1 on its external clock: each edge counts, and a timer-1
// interrupt that the core may take wakes it. Returns the cycles passed.
// The instruction clock stops: the scheduled timers count none of the slept
// cycles.
int64_t pic16f1_sleep_stretch(pic16f1_t* pic, int64_t limit) {
  if (limit <= 0) limit = 1;
  // Must come before the cycle jumps, because pic16f1_timers_resume discards whatever is still
  // uncounted.
  pic16f1_timers_catch_up(pic);
  uint8_t con = pic->mem[PIC_T1CON];
  // With no edge to count, nothing here can end the sleep early, so the whole limit passes at
  // once.
  if (!(con & PIC_T1CON_TMR1ON) || !timer1_external(pic)) {
    pic->cycle += static_cast<uint64_t>(limit);
    pic16f1_timers_resume(pic);
    return limit;
  }
  uint64_t hz = pic->t1cki_hz;
  uint64_t passed = 0;
  while (passed < static_cast<uint64_t>(limit)) {
    // Rounds up to the cycle that reaches the edge. With 10 cycles per second, a rate of 3 and a
    // phase of 2, it takes (8 + 2) / 3 = 3 cycles, and the phase becomes 2 + 9 - 10 = 1.
    uint64_t to_edge = (PIC16F1_CYCLES_PER_SECOND - pic->t1cki_phase + hz - 1) / hz;
    if (passed + to_edge > static_cast<uint64_t>(limit)) {
      uint64_t rest = static_cast<uint64_t>(limit) - passed;
      pic->t1cki_phase += rest * hz;
      passed += rest;
      break;
    }
    passed += to_edge;
    pic->t1cki_phase = pic->t1cki_phase + to_edge * hz - PIC16F1_CYCLES_PER_SECOND;
    count_timer1(pic);
    const uint8_t* m = pic->mem;
    // GIE is not asked for, and a flag already set before the sleep ends it at the first edge.
    if ((m[PIC_INTCON] & PIC_INTCON_PEIE) && (m[PIC_PIE1] & PIC_PIR1_TMR1IF) && (m[PIC_PIR1] & PIC_PIR1_TMR1IF)) {
      pic->flags &= static_cast<uint8_t>(~PIC16F1_FLAG_ASLEEP);
      pic->mem[PIC_STATUS] |= PIC_STATUS_PD;
      break;
    }
  }
  pic->cycle += passed;
  pic16f1_timers_resume(pic);
  return static_cast<int64_t>(passed);
}
