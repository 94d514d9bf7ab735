// What the board's firmware drives and reads through the microcontroller's
// ports: SPI chip selects, the display strobes and segments, the key matrix,
// the infrared LED, the buzzer and the analog inputs.
#include <cmath>
#include <cstdlib>

#include "core/lp_board/panamatik_board.h"

namespace {

// Turns the microcontroller's port state into board signals after each port write. Chip selects
// are settled first, then the display strobe is captured, which also fixes the key row whose
// columns are fed back to port B. The infrared and buzzer outputs are then derived from the
// pulse-width settings and latches. Infrared bursts are timed into half-bit slots and decoded once
// the frame is over. The analog side works backwards, searching for the converter readings that
// make the supply and temperature formulas come out right.
enum : uint32_t {
  STROBE_MIN_CYCLES = 29,
  IR_GAP_CYCLES = 243,
};

// Each pair is the top two bits of LATA and the low three bits of LATD; the position plus one is
// the display slot.
const uint8_t spice_strobes[11][2] = {{0x80, 0}, {0x40, 6}, {0x40, 4}, {0x40, 1}, {0x40, 0}, {0x80, 6},
                                      {0x80, 5}, {0x80, 4}, {0x80, 3}, {0x80, 2}, {0x80, 1}};
const uint8_t woodstock_digit_high[8] = {3, 4, 5, 2, 1, 12, 0, 0};  // LATA bit 7 set
const uint8_t woodstock_digit_low[8] = {0, 0, 6, 7, 11, 10, 9, 8};  // LATA bit 6 set

uint32_t timer2_prescale(const pic16f1_t* pic) {
  static const uint32_t prescale[4] = {1, 4, 16, 64};
  return prescale[pic->mem[PIC_T2CON] & 3];
}

bool pwm_mode(const pic16f1_t* pic, uint32_t con) {
  return (pic->mem[con] & 0x0C) == 0x0C && (pic->mem[PIC_T2CON] & PIC_T2CON_TMR2ON);
}

// Gathers the scattered segment pins into one word: bits 0 to 7 are the segments and bit 8 the
// comma.
uint16_t spice_pattern(const uint8_t* m) {
  uint8_t a = m[PIC_LATA], d = m[PIC_LATD], e = m[PIC_LATE];
  return static_cast<uint16_t>(((a >> 5) & 1) | ((e & 1) << 1) | (((d >> 6) & 1) << 2) | (((e >> 2) & 1) << 3) |
                               (((d >> 4) & 1) << 4) | (((a >> 4) & 1) << 5) | (((e >> 1) & 1) << 6) |
                               (((d >> 5) & 1) << 7) | (((d >> 7) & 1) << 8));
}

void capture_spice(panamatik_t* b) {
  const uint8_t* m = b->pic.mem;
  uint64_t now = b->pic.cycle;
  uint8_t high = m[PIC_LATA] & 0xC0, low = m[PIC_LATD] & 7;
  uint8_t s = 0;
  for (int i = 0; i < 11; i++)
    if (spice_strobes[i][0] == high && spice_strobes[i][1] == low) s = static_cast<uint8_t>(i + 1);
  if (s != b->slot) {
    // A slot is stored when its strobe ends, using the last pattern seen while it was active.
    // Strobes of 29 cycles or less are passing states between port writes and are dropped.
    if (b->slot != 0 && now - b->since > STROBE_MIN_CYCLES) {
      b->segments[b->slot - 1] = static_cast<uint8_t>(b->pattern);
      b->comma = static_cast<uint16_t>((b->comma & ~(1u << (b->slot - 1))) | (((b->pattern >> 8) & 1u) << (b->slot - 1)));
      b->driven = now;
    }
    b->slot = s;
    b->since = now;
    // Slots 2 to 8 also strobe the keys, in reverse: slot 2 is row 7 and slot 8 is row 1. Row 0
    // means no key row.
    b->row = s >= 2 && s <= 8 ? static_cast<uint8_t>(9 - s) : 0;
  }
  b->pattern = s ? spice_pattern(m) : 0;
}

void capture_woodstock(panamatik_t* b) {
  const uint8_t* m = b->pic.mem;
  uint8_t lata = m[PIC_LATA], latd = m[PIC_LATD];
  if (lata != b->lata) {
    uint8_t index = 0;
    // Bit 7 takes precedence over bit 6. LATA 0x85 gives digit 12, and index 0 means no digit is
    // strobed.
    if (lata & 0x80)
      index = woodstock_digit_high[lata & 7];
    else if (lata & 0x40)
      index = woodstock_digit_low[lata & 7];
    b->slot = index;
    b->row = index;
    if (index) {
      b->segments[index - 1] = latd;
      b->fresh = 1;
    }
  } else if (latd != b->latd && b->fresh && b->slot) {
    // Only the first segment change after a strobe replaces the value taken with it; later ones
    // are ignored until the next strobe.
    b->segments[b->slot - 1] = latd;
    b->fresh = 0;
    b->driven = b->pic.cycle;
  }
  b->lata = lata;
  b->latd = latd;
}

void update_selects(panamatik_t* b) {
  const uint8_t* m = b->pic.mem;
  bool flash, clock;
  if (b->family == 1) {
    // A select is active low and counts only while its pin is an output (direction bit 0).
    flash = !(m[PIC_LATD] & 0x08) && !(m[PIC_TRISA + 3] & 0x08);
    clock = !(m[PIC_LATA] & 0x04) && !(m[PIC_TRISA] & 0x04);
  } else {
    flash = !(m[PIC_LATE] & 0x02);
    clock = !(m[PIC_LATE] & 0x01);
  }
  // The end of a selection is what carries out a collected flash write, so it must be noticed on
  // every port write.
  if (b->sst_selected && !flash) panamatik_flash_deselect(b);
  if (!b->sst_selected && flash) b->sst_pos = 0;
  if (b->clk_selected && !clock) panamatik_rtc_deselect(b);
  if (!b->clk_selected && clock) b->clk_pos = 0;
  b->sst_selected = flash;
  b->clk_selected = clock;
}

// Half a bit of the infrared frame in cycles.
uint64_t ir_half_bit(const pic16f1_t* pic) {
  return static_cast<uint64_t>(pic->mem[PIC_PR2] + 1u) * timer2_prescale(pic) * 14u;
}

void ir_decode(panamatik_t* b) {
  uint32_t slots = b->ir_slots;
  b->ir_active = 0;
  // A frame opens with bursts in three consecutive half bits; anything else is dropped.
  if ((slots & 7) != 7) return;
  uint32_t value = 0;
  for (int k = 3; k <= 25; k += 2) {
    uint32_t first = (slots >> k) & 1, second = (slots >> (k + 1)) & 1;
    // Each bit is two half bits with a burst in exactly one of them, the first for 1 and the
    // second for 0. Equal halves reject the whole frame.
    if (first == second) return;
    value = (value << 1) | first;
  }
  // Twelve bits are collected and only the low eight are passed on; the four before them are
  // checked for form only.
  panamatik_ir_byte(b, static_cast<uint8_t>(value));
}

void ir_update(panamatik_t* b) {
  const pic16f1_t* pic = &b->pic;
  uint8_t level = pwm_mode(pic, PIC_CCP2CON) ? pic->pwm[1] : ((pic->mem[PIC_LATC] >> 1) & 1);
  b->ir_level = level;
  if (!level) return;
  uint64_t now = pic->cycle;
  // Pulses of one burst follow each other closely, so a new burst starts only after more than 243
  // cycles without a high level.
  bool burst = !b->ir_edge || now - b->ir_edge > IR_GAP_CYCLES;
  b->ir_edge = now;
  if (!burst) return;
  uint64_t p = ir_half_bit(pic);
  if (b->ir_active && p) {
    uint64_t elapsed = now - b->ir_start;
    // Bursts up to 27.5 half bits after the start belong to this frame, whose slots run from 0 to
    // 26. A later one closes it and starts the next.
    if (elapsed * 2 <= 55 * p) {
      // Rounds to the nearest slot: with a half bit of 364 cycles, 1100 cycles gives (1100 + 182)
      // / 364 = 3.
      uint64_t bit = (elapsed + p / 2) / p;
      if (bit <= 29) b->ir_slots |= 1u << bit;
      return;
    }
    ir_decode(b);
  }
  b->ir_active = 1;
  b->ir_start = now;
  b->ir_slots = 1;
}

void buzzer_update(panamatik_t* b) {
  const pic16f1_t* pic = &b->pic;
  // The duty is ten bits wide: eight from CCPR1L and the lowest two from CCP1CON.
  uint32_t duty = pic->mem[PIC_CCPR1L] * 4u + ((pic->mem[PIC_CCP1CON] >> 4) & 3);
  bool on = pwm_mode(pic, PIC_CCP1CON) && duty != 0;
  uint32_t hz = on ? PIC16F1_CYCLES_PER_SECOND / ((pic->mem[PIC_PR2] + 1u) * timer2_prescale(pic)) : 0;
  // Port writes are frequent, so the buzzer service hears only of real changes.
  if (on == (b->ir_buzzer != 0) && hz == b->buzzer_hz) return;
  b->ir_buzzer = on;
  b->buzzer_hz = hz;
  panamatik_buzzer(b, on, hz);
}

}  // namespace

void panamatik_port_write(void* user, pic16f1_t*) {
  auto* b = static_cast<panamatik_t*>(user);
  update_selects(b);
  if (b->family == 1)
    capture_spice(b);
  else
    capture_woodstock(b);
  // Must follow the capture, which sets the row being scanned.
  panamatik_refresh_keys(b);
  ir_update(b);
  buzzer_update(b);
}

void panamatik_refresh_keys(panamatik_t* b) {
  uint8_t pressed = b->row >= 1 && b->row <= 12 ? b->keys[b->row] : 0;
  // A pressed key pulls its column low: pressed 0x04 gives pins 0x3A, and no key or no row gives
  // 0x3E.
  pic16f1_set_pins(&b->pic, 1, static_cast<uint8_t>(~pressed & 0x3E), 0x3E);
}

void panamatik_read_display(const panamatik_t* b, uint16_t* words) {
  // The segments keep their last values, so darkness is judged by sleep or by 80000 cycles without
  // a captured digit.
  bool dark = (b->pic.flags & PIC16F1_FLAG_ASLEEP) || b->pic.cycle - b->driven > 80000;
  for (int i = 0; i < PANAMATIK_DIGITS; i++)
    words[i] = dark ? 0 : static_cast<uint16_t>(b->segments[i] | (((b->comma >> i) & 1u) << 8));
}

void panamatik_ir_check(panamatik_t* b) {
  // Closes the last frame of a transmission, which has no following burst to do it. Bursts in a
  // valid frame start at most three half bits apart, so four quiet ones mean it has ended.
  if (b->ir_active && b->pic.cycle - b->ir_edge > 4 * ir_half_bit(&b->pic)) ir_decode(b);
}

void panamatik_ir_byte(panamatik_t* b, uint8_t byte) {
  if (b->output) b->output(b->output_data, byte);
  if (byte == 10)
    b->ir_length = 0;
  else if (b->ir_length < PANAMATIK_IR_LINE)
    b->ir_line[b->ir_length++] = byte;
}

// Tries all 1024 readings in the integer formula and keeps the closest; the reference must not be
// zero. At 20 degrees and reference 698, readings 579 and 580 both miss by one, and the tie goes
// to the later, 580.
uint16_t panamatik_temperature_reading(double temperature, uint16_t reference) {
  long t = std::lround(temperature);
  long best_misfit = -1;
  uint16_t best = 0;
  for (long i = 0; i < 1024; i++) {
    long misfit = std::labs(((0x1FF800L - 2048 * i) / reference) * 128 / 338 + t - 512);
    if (best_misfit < 0 || misfit <= best_misfit) {
      best_misfit = misfit;
      best = static_cast<uint16_t>(i);
    }
  }
  return best;
}

uint16_t panamatik_reference_reading(double volts, double temperature) {
  // The clamp keeps the centre between 381 and 998, so the search stays within the converter's
  // range and f >> 2 is never zero.
  if (volts < 2.1) volts = 2.1;
  if (volts > 5.5) volts = 5.5;
  double d = 2095104.0 / (1000.0 * volts);
  long centre = std::lround(d), target = std::lround(100.0 * volts);
  long t = std::lround(temperature);
  bool found = false;
  long best_fit = 0, best_temp = 0;
  double best_distance = 0;
  uint16_t best = 8;
  for (long f = centre - 8; f <= centre + 8; f++) {
    if (f < 8 || f >= 1024) continue;
    long fit = std::labs(52429 / (f >> 2) - target);
    uint16_t ti = panamatik_temperature_reading(temperature, static_cast<uint16_t>(f));
    long temp = std::labs(((0x1FF800L - 2048L * ti) / f) * 128 / 338 + t - 512);
    double distance = std::fabs(static_cast<double>(f) - d);
    // Voltage fit decides first, then temperature fit, then nearness to the exact value. At 3 V,
    // 696 to 699 give 301 and 700 to 703 give 299 against a target of 300, so the later criteria
    // settle it.
    if (!found || fit < best_fit || (fit == best_fit && (temp < best_temp || (temp == best_temp && distance < best_distance)))) {
      found = true;
      best_fit = fit;
      best_temp = temp;
      best_distance = distance;
      best = static_cast<uint16_t>(f);
    }
  }
  return best;
}

uint16_t panamatik_convert(void* user, int channel) {
  const auto* b = static_cast<const panamatik_t*>(user);
  if (channel != 31 && channel != 30) return 0;
  uint16_t reference = panamatik_reference_reading(b->pic.supply_volts, b->pic.temperature_c);
  // The temperature reading is computed against the same reference that channel 31 reports, so the
  // two agree.
  return channel == 31 ? reference : panamatik_temperature_reading(b->pic.temperature_c, reference);
}
