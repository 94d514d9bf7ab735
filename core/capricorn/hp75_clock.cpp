// The HP-75 timer (40-bit ticks of 1/16384 s), its clock offset in RAM, the
// date arithmetic of the firmware, and the beeper traps.
#include "core/capricorn/hp75_clock.h"

#include <cmath>
#include <ctime>

#include "core/capricorn/hp75_machine.h"
#include "core/sound/beeper.h"
#include "core/util/clock.h"

namespace {

enum : uint64_t {
  MASK40 = (1ull << 40) - 1,
  MASK48 = (1ull << 48) - 1,
  CLOCK_ORIGIN = 0xAC786FE00000ull,
  TICKS_PER_SECOND = 16384
};

constexpr double TICKS_PER_SECOND_F = 16384.0;

// The TRAP values are instruction addresses that mean something only together with the matching
// page in rom_slot, so the beeper hook tests both.
enum : uint16_t {
  RAM_CLOCK_OFFSET = 0x8394,
  TRAP_MEL_CAPTURE = 0x7E59,
  TRAP_MEL_TOGGLE = 0x7DD4,
  TRAP_MEL_END = 0x7DEC,
  TRAP_ALT_CLICK = 0x7289
};

// The address must be 8000 hex or above; nothing here checks it.
uint8_t& ram_at(hp75_machine_t* m, uint16_t address) { return m->ram[address - 0x8000]; }

// Reads the low bytes of the offset, least significant first in memory.
uint64_t clock_offset(hp75_machine_t* m, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; i--) v = v << 8 | ram_at(m, (uint16_t)(RAM_CLOCK_OFFSET + i));
  return v;
}

// The HP-75's time of day in ticks after the date origin.
uint64_t hp75_ticks(hp75_machine_t* m) { return (hp75_timer_ticks(m) + clock_offset(m, 6) - CLOCK_ORIGIN) & MASK48; }

uint16_t period_count(const hp75_machine_t* m) { return (uint16_t)(m->r[020] | m->r[021] << 8); }

// Only positive ids are cancelled. The id is reset either way, so a second call does nothing.
void stop_request(hp75_machine_t* m) {
  if (m->tone_id > 0) beeper_cancel_request(m->tone_id);
  m->tone_id = -1;
}

}  // namespace

// timer holds the upper 32 bits and timer_low the lower 8.
uint64_t hp75_timer_ticks(const hp75_machine_t* m) { return ((uint64_t)m->timer << 8 | (m->timer_low & 0xFF)) & MASK40; }

void hp75_advance_timer(hp75_machine_t* m, double seconds) {
  // Written as a negated test so that NaN is rejected along with zero and negative times.
  if (!m->up || !(seconds > 0)) return;
  double t = seconds * TICKS_PER_SECOND_F + m->tick_fraction;
  double whole = std::floor(t);
  // The part of a tick left over is carried to the next call. Steps of 10 microseconds are 0.16384
  // ticks each, so from an empty fraction the seventh produces the first tick.
  m->tick_fraction = t - whole;
  uint64_t v = hp75_timer_ticks(m) + (uint64_t)whole;
  m->timer_low = (uint32_t)(v & 0xFF);
  m->timer = (uint32_t)(v >> 8);
}

// Moves the clock back by lowering the offset in RAM; the timer itself does not run backwards. The
// borrow runs through seven bytes, although hp75_ticks reads six.
void hp75_set_clock_back(hp75_machine_t* m, double seconds) {
  if (!m->up || !(seconds > 0)) return;
  uint64_t v = (clock_offset(m, 7) - (uint64_t)(seconds * TICKS_PER_SECOND_F)) & ((1ull << 56) - 1);
  for (int i = 0; i < 7; i++) ram_at(m, (uint16_t)(RAM_CLOCK_OFFSET + i)) = (uint8_t)(v >> (8 * i));
}

// Only the last two digits of the year count, so 1985 and 2085 give the same number. For 1 March
// 2024: 24 * 365 + 5 + 31 + 29 + 1 = 8826.
int64_t hp75_day_count(int year, int month, int day) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int yy = year % 100;
  int64_t count = (int64_t)yy * 365 + (yy - 1) / 4;
  for (int i = 1; i < month && i <= 12; i++) count += days[i - 1] + (i == 2 && year % 4 == 0 ? 1 : 0);
  return count + day;
}

int64_t hp75_date_seconds(const hp75_date_t* d) {
  return hp75_day_count(d->year, d->month, d->day) * 86400 + d->hour * 3600 + d->minute * 60 + d->second;
}

double hp75_distance_to(hp75_machine_t* m, const hp75_date_t* d) {
  if (!m->up) return NAN;
  uint64_t diff = ((uint64_t)hp75_date_seconds(d) * TICKS_PER_SECOND - hp75_ticks(m)) & MASK48;
  // Bit 47 is the sign, which picks the shorter way round the 48-bit circle: FFFFFFFFC000 hex is
  // -16384 ticks, or -1 second. A positive result means the date is ahead of the HP-75's clock.
  int64_t signed_diff = (diff & (1ull << 47)) ? (int64_t)(diff - (1ull << 48)) : (int64_t)diff;
  return (double)signed_diff / TICKS_PER_SECOND_F;
}

void hp75_set_clock(hp75_machine_t* m, const hp75_date_t* d) {
  uint32_t word = 0;
  for (int i = 3; i >= 0; i--) word = word << 8 | ram_at(m, (uint16_t)(0x8396 + i));
  uint32_t quarter = (uint32_t)(hp75_date_seconds(d) / 4);
  // Works in units of 65536 ticks, or 4 seconds, so smaller remainders of the date are dropped.
  // Subtracting this constant modulo 2^32 equals adding CLOCK_ORIGIN >> 16, and the factor 256
  // converts to the units of timer.
  m->timer = (quarter - word - 1401393184u) * 256u;
  m->timer_low = 0;
}

bool hp75_host_date(hp75_date_t* d, double* microseconds) {
  double now = unix_time_seconds();
  time_t t = (time_t)now;
  struct tm local;
#if defined(_WIN32)
  // localtime_s returns zero on success, whereas localtime_r returns null on failure, hence the
  // opposite tests.
  if (localtime_s(&local, &t)) return false;
#else
  if (!localtime_r(&t, &local)) return false;
#endif
  *d = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  if (microseconds) *microseconds = (now - std::floor(now)) * 1e6;
  return true;
}

void hp75_set_clock_from_host(hp75_machine_t* m) {
  hp75_date_t d;
  if (hp75_host_date(&d, nullptr)) hp75_set_clock(m, &d);
}

bool hp75_machine_clock_from_host(hp75_machine_t* m, const hp75_date_t* d, double microseconds) {
  if (m->diagnostic_rom || d->year < 2000 || d->year > 2099) return false;
  double x = hp75_distance_to(m, d) + microseconds / 1000000.0;
  // The distance is NaN when the machine is not up.
  if (!std::isfinite(x)) return false;
  // A clock that is behind is corrected by running the timer forward, one that is ahead through
  // the RAM offset.
  if (x > 0)
    hp75_advance_timer(m, x);
  else
    hp75_set_clock_back(m, -x);
  return true;
}

// --- beeper ---

void hp75_beeper_hook(void* data, uint16_t address, uint8_t value, int) {
  hp75_machine_t* m = (hp75_machine_t*)data;
  uint16_t pc = m->inst_pc;
  uint64_t now = hp75_timer_ticks(m);
  // Compares bit 0 with comparator_status, which must still hold the value from before this write.
  bool toggles = address == 0xFF80 && ((value ^ m->comparator_status) & 1);
  if (m->rom_slot == HP75_PAGE_MEL) {
    // The tone's end time is taken from the five registers starting at R43, lowest byte first.
    if (address == 0xFF81 && pc == TRAP_MEL_CAPTURE && !m->tone_running) {
      uint64_t target = 0;
      for (int i = 4; i >= 0; i--) target = target << 8 | m->r[043 + i];
      m->tone_target = target;
      m->duration_captured = true;
      m->tone_start = now;
    } else if (toggles && pc == TRAP_MEL_TOGGLE && !m->tone_running) {
      if (!m->duration_captured) m->tone_start = now;
      uint64_t left = (m->tone_target - m->tone_start) & MASK40;
      // Bit 39 set means the end time has already passed, so the duration becomes zero.
      m->tone_duration = (left & (1ull << 39)) ? 0 : left;
      // A count of 100 gives 611669.33 / (1272.17 * 2), about 240.4 Hz. If no time is left, the
      // tone still gets half a cycle, here 35 ticks.
      double f = 611669.3333333334 / ((period_count(m) * 11 + 172.16666666666666) * 2);
      if (m->tone_duration == 0) m->tone_duration = (uint64_t)std::ceil(8192 / f);
      stop_request(m);
      m->tone_id = beeper_tone(f, (uint32_t)(m->tone_duration > 0xFFFFFFFFull ? 0xFFFFFFFFull : m->tone_duration));
      m->tone_running = true;
    } else if (address == 0xFF80 && pc == TRAP_MEL_END) {
      if (m->tone_running) {
        uint64_t elapsed = (now - m->tone_start) & MASK40;
        if (elapsed > 0xFFFFFF) elapsed = 0xFFFFFF;
        // A tone that has run its full duration needs no cancelling; only an early end does.
        if (elapsed < m->tone_duration) stop_request(m);
      }
      m->tone_running = false;
      m->duration_captured = false;
    }
  } else if (m->rom_slot == HP75_PAGE_ALT && toggles && pc == TRAP_ALT_CLICK) {
    uint16_t c = period_count(m);
    // Only the first click of a run starts a request; later ones just refresh the count and the
    // time.
    if (!m->click_period) {
      stop_request(m);
      m->tone_id = beeper_click(c);
    }
    // Zero means that no clicking is in progress, so a count of zero is stored as 1, while
    // click_count keeps the real value.
    m->click_period = c ? c : 1;
    m->click_count = c;
    m->click_at = m->instructions;
  }
}

void hp75_beeper_check(hp75_machine_t* m) {
  if (!m->click_period) return;
  // Clicking counts as over when the machine sleeps or more than 800 instructions pass without
  // another click.
  if (m->deep_sleep || m->light_sleep || m->instructions - m->click_at > 800) {
    if (m->click_count != 1) stop_request(m);
    m->click_period = 0;
  }
}

// Also clears the tone and click state, so the next trapped write starts afresh.
void hp75_beeper_stop(hp75_machine_t* m) {
  stop_request(m);
  m->tone_running = false;
  m->duration_captured = false;
  m->click_period = 0;
}
