// The board's SPI real-time clock: the time registers kept as an offset from
// the host clock, control and alarm registers, the square-wave output that
// clocks timer 1 and the interrupt line on port B bit 0.
#include <cmath>
#include <cstring>
#include <ctime>

#include "core/lp_board/panamatik_board.h"

namespace {

// Keeps the clock running without counting: the time is the host's seconds plus an offset, split
// into calendar fields when a register is read. Writing a time register changes one field of the
// current time and works out a new offset. Control and alarm registers are stored as bytes; the
// periodic tick compares them with the time and raises flags. The flags and their enable bits
// together drive the interrupt line, which is refreshed after each exchange, tick and power event.
struct civil_t {
  int64_t year;
  int month, day, hour, minute, second, weekday;
};

// Days since 1970-01-01, negative before it. 2000-03-01 gives era 5 and day 0 of it: 5 * 146097 -
// 719468 = 11017.
int64_t days_from_civil(int64_t y, int m, int d) {
  // Years start in March here, so the leap day falls at the end and January and February belong to
  // the year before.
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

civil_t civil_from_seconds(int64_t t) {
  // Rounds down for negative times too: -1 gives day -1 and a rest of 86399, which is 23:59:59 on
  // 1969-12-31.
  int64_t days = t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
  int64_t rest = t - days * 86400;
  int64_t z = days + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  civil_t c{};
  c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  c.year = yoe + era * 400 + (c.month <= 2);
  c.hour = static_cast<int>(rest / 3600);
  c.minute = static_cast<int>(rest / 60 % 60);
  c.second = static_cast<int>(rest % 60);
  // Adding 11 keeps the sum positive for days before 1970 and gives day 0 the value 4, counting
  // from Sunday as 0.
  c.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  return c;
}

int64_t seconds_of(const civil_t& c) {
  return days_from_civil(c.year, c.month, c.day) * 86400 + c.hour * 3600 + c.minute * 60 + c.second;
}

uint8_t to_bcd(int v) { return static_cast<uint8_t>(((v / 10) % 10) << 4 | (v % 10)); }
int from_bcd(uint8_t v) { return (v >> 4) * 10 + (v & 0x0F); }

// The clock's local time in seconds since 1970.
int64_t clock_now(const panamatik_t* b) {
  return static_cast<int64_t>(std::floor(panamatik_host_time() + b->rtc_offset));
}

uint8_t read_register(panamatik_t* b, uint32_t r) {
  // Registers 3 to 9 hold the time and are computed; the others return their stored byte.
  if (r < 3 || r > 9) return b->rtc[r];
  civil_t c = civil_from_seconds(clock_now(b));
  switch (r) {
    case 3:
      return static_cast<uint8_t>(to_bcd(c.second) | (b->rtc[3] & 0x80));
    case 4:
      return to_bcd(c.minute);
    case 5:
      if (b->rtc[0] & 0x04) {
        // In 12-hour form midnight and noon both read as 12, and bit 5 marks the afternoon: 13
        // hours reads as 0x21.
        int h = c.hour % 12 == 0 ? 12 : c.hour % 12;
        return static_cast<uint8_t>(to_bcd(h) | (c.hour >= 12 ? 0x20 : 0));
      }
      return to_bcd(c.hour);
    case 6:
      return to_bcd(c.day);
    case 7:
      // The weekday is a stored value of its own, not derived from the date.
      return b->rtc[7];
    case 8:
      return to_bcd(c.month);
    default:
      return to_bcd(static_cast<int>((c.year - 2000) % 100));
  }
}

void write_time(panamatik_t* b, uint32_t r, uint8_t v) {
  double host = panamatik_host_time();
  civil_t c = civil_from_seconds(clock_now(b));
  switch (r) {
    case 3:
      c.second = from_bcd(v & 0x7F);
      b->rtc[3] &= 0x7F;
      break;
    case 4:
      c.minute = from_bcd(v & 0x7F);
      break;
    case 5:
      c.hour = from_bcd(v & 0x1F);
      break;
    case 6:
      c.day = from_bcd(v & 0x7F);
      break;
    case 7:
      b->rtc[7] = v & 0x07;
      // The weekday does not move the time, so the offset stays as it is.
      return;
    case 8:
      c.month = from_bcd(v & 0x7F);
      break;
    default:
      c.year = 2000 + from_bcd(v);
      break;
  }
  // A month or day outside these limits would give a meaningless day number, so the write is
  // dropped and the old offset stays.
  if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > 31) return;
  // The new offset is the wanted time minus the host's whole seconds, with the old fraction kept
  // so that writing a field does not shift the phase of the second.
  b->rtc_offset = static_cast<double>(seconds_of(c)) - std::floor(host) + (b->rtc_offset - std::floor(b->rtc_offset));
}

void write_register(panamatik_t* b, uint32_t r, uint8_t v) {
  if (r >= 3 && r <= 9) {
    write_time(b, r, v);
    return;
  }
  switch (r) {
    case 0:
      b->rtc[0] = v & 0x7F;
      break;
    case 1:
      b->rtc[1] = v & 0xBF;
      break;
    case 2:
      // Bits 2 and 3 keep their stored values whatever is written.
      b->rtc[2] = static_cast<uint8_t>((v & 0xF3) | (b->rtc[2] & 0x0C));
      break;
    default:
      b->rtc[r] = v;
      break;
  }
  // Timer 1 counts this output, so a new rate must reach the microcontroller at once.
  if (r == 15) b->pic.t1cki_hz = panamatik_rtc_square_wave(b);
}

// Bit 7 set makes the field match any value; otherwise the BCD digits must agree, 0x30 matching
// 30.
bool alarm_field_matches(uint8_t alarm, int value) { return (alarm & 0x80) || from_bcd(alarm & 0x7F) == value; }

void update_interrupt_line(panamatik_t* b) {
  const uint8_t* r = b->rtc;
  // Most terms need a flag and its enable bit together, such as 0x10 with 0x02 for the alarm; bit
  // 7 of register 1 acts alone.
  bool active = (r[1] & 0x80) || ((r[1] & 0x12) == 0x12) || (((r[0] & 0x10) || (r[1] & 0x20)) && (r[1] & 0x04)) ||
                ((r[1] & 0x09) == 0x09) || ((r[2] & 0x0A) == 0x0A) || ((r[2] & 0x05) == 0x05);
  // The line is active low.
  pic16f1_set_pins(&b->pic, 1, active ? 0 : 1, 0x01);
}

}  // namespace

double panamatik_host_time() { return static_cast<double>(std::time(nullptr)); }

uint32_t panamatik_rtc_square_wave(const panamatik_t* b) {
  static const uint32_t rates[8] = {32768, 16384, 8192, 4096, 2048, 1024, 1, 0};
  // The last setting gives 0 Hz, which means no clock for timer 1.
  return rates[b->rtc[15] & 7];
}

void panamatik_rtc_refresh_offset(panamatik_t* b) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  civil_t c{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 0};
  // The offset includes the time zone: two hours ahead of UTC gives 7200. It is fixed here, so a
  // later change of local time shows only after another refresh.
  b->rtc_offset = static_cast<double>(seconds_of(c) - static_cast<int64_t>(now));
  b->rtc[3] &= 0x7F;
  b->rtc[7] = static_cast<uint8_t>(local.tm_wday);
}

uint8_t panamatik_rtc_exchange(panamatik_t* b, uint8_t out) {
  uint8_t in = 0xFF;
  if (b->clk_pos == 0) {
    b->clk_address = out & 0x1F;
    b->clk_start = b->clk_address;
    // The first byte carries the register in its low five bits and the direction in bit 7, set for
    // a read.
    b->clk_read = (out & 0x80) ? 1 : 0;
  } else {
    if (b->clk_read)
      in = read_register(b, b->clk_address);
    else
      write_register(b, b->clk_address, out);
    // Position 10 at register 9 is reached only by a write that began at register 0, so the
    // family's copy is refreshed once the full set of time registers is in.
    if (!b->clk_read && b->clk_pos == 10 && b->clk_address == 9) panamatik_rtc_refresh_saved(b);
    b->clk_address = (b->clk_address + 1) & 0x1F;
  }
  if (b->clk_pos < 0xFF) b->clk_pos++;
  update_interrupt_line(b);
  return in;
}

void panamatik_rtc_deselect(panamatik_t* b) { b->clk_pos = 0; }

void panamatik_rtc_tick(panamatik_t* b) {
  int64_t now = clock_now(b);
  int32_t second = static_cast<int32_t>(now % 86400);
  // Flags are raised at most once for each new second, however often the tick runs.
  if (second != b->last_second) {
    b->last_second = second;
    civil_t c = civil_from_seconds(now);
    uint8_t* r = b->rtc;
    // Low bits 01 raise the flag at every new second; with bit 1 set it is raised only when the
    // seconds reach 0.
    if ((r[0] & 0x03) == 0x01 || ((r[0] & 0x02) && c.second == 0)) r[1] |= 0x80;
    if ((r[1] & 0x02) && alarm_field_matches(r[12], c.hour) && alarm_field_matches(r[11], c.minute) &&
        alarm_field_matches(r[10], c.second))
      r[1] |= 0x10;
  }
  update_interrupt_line(b);
}

void panamatik_rtc_power(panamatik_t* b, bool on) {
  (void)on;
  uint8_t* r = b->rtc;
  r[0] |= 0x10;
  r[1] |= 0x20;
  civil_t c = civil_from_seconds(clock_now(b));
  // Registers 19 to 24 keep the moment of the power event, with the hour in 24-hour form whatever
  // the display mode.
  r[19] = to_bcd(c.second);
  r[20] = to_bcd(c.minute);
  r[21] = to_bcd(c.hour);
  r[22] = to_bcd(c.day);
  r[23] = to_bcd(c.month);
  r[24] = to_bcd(static_cast<int>((c.year - 2000) % 100));
  update_interrupt_line(b);
}
