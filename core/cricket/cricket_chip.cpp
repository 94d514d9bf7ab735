// The Cricket CPU chip: its register table, creation and its events (reset,
// state save and restore, keys).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/chips/register_bounds.h"
#include "core/cricket/cricket_state.h"
#include "core/debug/disasm_style.h"
#include "core/util/clock.h"
#include "core/util/diagnostics.h"

typedef cricket_state_t cs_t;

namespace {

const double DISPLAY_SECONDS = 6.5;
const double DISPLAY_SECONDS_SHORT = 3.0;  // after the key with code 51
enum { KEY_SHORT_DISPLAY = 51, KEY_STOPWATCH_1 = 60, KEY_STOPWATCH_2 = 62 };

// The display register shows itself again after an outside write.
bool dsp_set(sim_t* sim, chip_t* chip, void* element, size_t size, uint64_t value, int count) {
  digits_set(sim, chip, element, size, value, count);
  ((cs_t*)chip->data)->dsp_dirty = 1;
  return true;
}

// Registers the watch time derives from: the clock tick looks again.
bool time_set(sim_t*, chip_t* chip, void* element, size_t size, uint64_t value, int count) {
  // count brings the last column of the register table, here a maximum, with 0 for no limit:
  // frozen_time has 1, so 2 is refused, while clock_offset_us has 0 and takes any value.
  if (count > 0 && value > (uint64_t)count) return false;
  register_default_set(element, size, value);
  ((cs_t*)chip->data)->tick_quiet_until = 0;
  return true;
}

}  // namespace

#define CR_DIGITS(name, field) \
  {name, 48, 1, 16, offsetof(cs_t, field), sizeof(cricket_reg_t), digits_get, digits_set, CRICKET_DIGITS}
#define CR_VALUE(name, field, width, radix, max) \
  {name, width, 1, radix, offsetof(cs_t, field), sizeof(cs_t::field), nullptr, bounded_set, max}
#define CR_FLAG(name, field) CR_VALUE(name, field, 1, 2, 1)
// The size is written as 8, not taken from the field, so this fits 64-bit fields only.
#define CR_WIDE(name, field, radix) {name, 64, 1, radix, offsetof(cs_t, field), 8, nullptr, nullptr, 0}
#define CR_TIME(name, field, width, max) \
  {name, width, 1, 10, offsetof(cs_t, field), sizeof(cs_t::field), nullptr, time_set, max}

// The doubles sw_start and frozen_base are not in the table. sw_saved_at_us and frozen_start_us
// carry them as whole microseconds: before_save fills these and after_load turns them back.
static const register_descriptor_t cricket_registers[] = {
    CR_DIGITS("a", a),
    CR_DIGITS("b", b),
    CR_DIGITS("c", c),
    CR_DIGITS("d", d),
    CR_DIGITS("m", m),
    {"dsp", 48, 1, 16, offsetof(cs_t, dsp), sizeof(cricket_reg_t), digits_get, dsp_set, CRICKET_DIGITS},
    CR_DIGITS("cl", cl),
    CR_DIGITS("sw", sw),
    CR_DIGITS("al", al),
    CR_VALUE("s", s, 16, 16, 0xFFFF),
    CR_VALUE("p", p, 4, 10, CRICKET_DIGITS - 1),
    CR_VALUE("f", f, 4, 16, 15),
    CR_VALUE("pc", pc, 12, 8, CRICKET_PC_MASK),
    CR_VALUE("key_buf", key_buf, 6, 8, CRICKET_KEY_CODES - 1),
    CR_FLAG("carry", carry),
    CR_FLAG("prev_carry", prev_carry),
    CR_FLAG("sleeping", sleeping),
    CR_FLAG("display_on", display_on),
    CR_FLAG("blink", blink),
    CR_FLAG("stopwatch_keeps_display", stopwatch_keeps_display),
    CR_FLAG("alarm_active", alarm_active),
    CR_FLAG("sw_started", sw_started),
    CR_FLAG("sw_decrement", sw_decrement),
    CR_FLAG("scwp", scwp),
    CR_FLAG("wakeup_pending", wakeup_pending),
    CR_VALUE("rom_page", rom_page, 4, 8, CRICKET_PAGES - 1),
    CR_FLAG("sp", sp),
    CR_FLAG("key_down", key_down),
    CR_TIME("clock_offset_us", clock_offset_us, 64, 0),
    CR_TIME("last_second", last_second, 64, 0),
    CR_WIDE("last_hour", last_hour, 10),
    CR_VALUE("sw_base", sw_base, 64, 10, INT32_MAX),
    CR_WIDE("sw_saved_at_us", sw_saved_at_us, 10),
    CR_TIME("frozen_time", frozen_time, 1, 1),
    CR_WIDE("frozen_start_us", frozen_start_us, 10),
    {"beep_count", 32, 1, 10, offsetof(cs_t, beep_count), 4, nullptr, bounded_signed_set, INT32_MAX},
    CR_FLAG("patent_rom", patent_rom),
    {"stack", 12, 2, 8, offsetof(cs_t, stack), sizeof(uint16_t), nullptr, bounded_set, CRICKET_PC_MASK},
};

static const chip_descriptor_t cricket_descriptor = {
    .name = "Cricket CPU (HP-01)",
    .kind = CHIP_KIND_CRICKET_CPU,
    .register_count = (int32_t)(sizeof(cricket_registers) / sizeof(cricket_registers[0])),
    .registers = cricket_registers,
    .event = cricket_event,
};

// --- events ---

static void reset(sim_t* sim, cs_t* st) {
  // The host clocks come first, since the watch time and the display time-out below are worked out
  // from them.
  cricket_host_refresh(sim, st);
  // Time, offset and frozen flag are set aside here and put back after the start-up run, so
  // nothing the firmware does to them lasts.
  double remembered = cricket_watch_time(sim, st);
  int64_t offset = st->clock_offset_us;
  uint8_t frozen = st->frozen_time;
  // cl is not in this list: it is written from the watch time at the end of the reset.
  for (uint8_t* r : {st->a, st->b, st->c, st->d, st->m, st->dsp, st->sw, st->al}) memset(r, 0, CRICKET_SLOT_DIGITS);
  st->display_on = st->blink = st->sleeping = st->scwp = 0;
  st->sw_base = 0;
  st->sw_started = st->sw_decrement = st->alarm_active = 0;
  st->rom_page = 0;
  st->pc = 0;
  st->p = 0;
  st->s = 0;
  st->f = 0;
  st->sp = 0;
  st->stack[0] = st->stack[1] = 0;
  st->carry = st->prev_carry = 0;
  st->key_buf = 0;
  st->wakeup_pending = 0;
  st->stopwatch_keeps_display = 0;
  // Off during the start-up run, which keeps the clock tick out of it; it goes on again once the
  // time is restored.
  st->clock_running = 0;
  st->sw_start = -1;
  st->display_timeout = st->host_monotonic + DISPLAY_SECONDS;
  st->dsp_dirty = 1;

  // The firmware's start-up runs until it first sleeps.
  if (st->rom_present[0])
    for (int i = 0; i < CRICKET_STARTUP_STEPS && !st->sleeping; i++) cricket_execute(sim);

  st->clock_offset_us = offset;
  st->frozen_time = frozen;
  // Base and start are set together so that the start-up's own instructions do not count as time.
  // At 3200 instructions a second, 1600 of them would otherwise put the frozen watch half a second
  // ahead.
  if (frozen) {
    st->frozen_base = remembered;
    st->frozen_start = sim->cycle_count;
  }
  st->clock_running = 1;
  // floor, unlike a plain cast, also rounds down before 1970: -0.5 becomes -1, not 0.
  st->last_second = (int64_t)std::floor(cricket_watch_time(sim, st));
  st->last_hour = cricket_time_to_clock(st->cl, st->last_second);
  st->tick_quiet_until = 0;
}

static void before_save(sim_t* sim, cs_t* st) {
  cricket_host_refresh(sim, st);
  // Brings the sw digits up to the present, because after_load takes the stopwatch's base from
  // them.
  cricket_stopwatch_update(sim, st);
  double now = cricket_watch_time(sim, st);
  st->sw_saved_at_us = cricket_seconds_to_us(now);
  // Despite its name this holds the watch time at the save, not the start: the cycle count may be
  // different when the state is loaded.
  if (st->frozen_time) st->frozen_start_us = cricket_seconds_to_us(now);
}

static void after_load(sim_t* sim, cs_t* st) {
  cricket_host_refresh(sim, st);
  // Without a finite base the frozen mode is dropped first, so that the steps below take the host
  // clock's path.
  if (st->frozen_time && !std::isfinite(st->frozen_base)) st->frozen_time = 0;
  if (st->frozen_time) {
    // The saved time becomes the base and the present cycle count the start, so frozen time goes
    // on where it stopped.
    st->frozen_base = (double)st->frozen_start_us / 1e6;
    st->frozen_start = sim->cycle_count;
  }
  st->sw_base = cricket_sw_hundredths(st->sw);
  // A running stopwatch on the host clock starts from the moment of the save, so the time in
  // between counts: saved at 5.00 s counting up and loaded a minute later, it has a base of 500
  // hundredths and 60 seconds elapsed. In frozen mode, or with no saved moment, it starts from the
  // present watch time.
  if (!st->sw_started)
    st->sw_start = -1;
  else if (!st->frozen_time && st->sw_saved_at_us != 0)
    st->sw_start = (double)st->sw_saved_at_us / 1e6;
  else
    st->sw_start = cricket_watch_time(sim, st);
  st->clock_running = 1;
  // The second and hour that came with the state are discarded, and the zero below makes the clock
  // tick's test due at the next instruction.
  st->last_second = st->last_hour = -1;
  st->tick_quiet_until = 0;
  st->display_timeout = st->host_monotonic + DISPLAY_SECONDS;
  cricket_display(sim, st, true);
}

// Key codes come from the definition's key map; key_buf holds six bits, so
// a code outside 0..63 is refused here rather than read as a ROM address.
static void key(sim_t* sim, cs_t* st, int code, bool pressed) {
  if (code < 0 || code >= CRICKET_KEY_CODES) {
    report_warning("cricket: key code %d out of range\n", code);
    return;
  }
  // A release matters only with patent_rom set, where status bit 0 follows the key; key_buf keeps
  // the code.
  if (!pressed) {
    if (st->patent_rom) st->s &= (uint16_t)~1u;
    return;
  }
  cricket_host_refresh(sim, st);
  st->stopwatch_keeps_display = code == KEY_STOPWATCH_1 || code == KEY_STOPWATCH_2;
  // Counted from the press on the monotonic clock: a key at 100.0 lights the display until 106.5,
  // or until 103.0 for code 51.
  st->display_timeout =
      st->host_monotonic + (code == KEY_SHORT_DISPLAY ? DISPLAY_SECONDS_SHORT : DISPLAY_SECONDS);
  if (st->patent_rom) st->s |= 1;
  st->key_buf = (uint8_t)code;
  // The test has to come before sleeping is cleared, so that only a key that wakes the processor
  // reports the breakpoint.
  if (st->sleeping) sim_device_breakpoint(sim, 8);
  st->sleeping = 0;
}

// Events without a case are ignored, and the result is 0 for each of them.
int cricket_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void*) {
  cs_t* st = (cs_t*)chip->data;
  switch (event) {
    case EVENT_RESET: reset(sim, st); break;
    case EVENT_SAVE_STARTING: before_save(sim, st); break;
    case EVENT_RESTORE_COMPLETED: after_load(sim, st); break;
    case EVENT_KEY: key(sim, st, arg1, arg2 != 0); break;
    default: break;
  }
  return 0;
}

// --- creation ---

bool cricket_new(sim_t* sim) {
  cs_t* st = (cs_t*)alloc_zeroed(sizeof(cs_t));
  cricket_host_refresh(sim, st);
  int64_t local;
  // The fraction is dropped from the local time but not from now: with now = 1000.25 and a zone
  // two hours ahead, local is 8200 and the offset 7199.75 s. If the lookup fails, the offset stays
  // zero.
  double now = st->host_wall;
  // The watch shows local time: its offset from the host clock is the zone's.
  if (local_time_seconds((int64_t)std::floor(now), &local))
    st->clock_offset_us = cricket_seconds_to_us((double)local - now);
  st->sw_start = -1;
  st->last_second = -1;
  st->last_hour = -1;
  // Neither lit (1) nor dark (0), so the first comparison finds a difference and the display is
  // shown.
  st->lit_shown = -1;
  st->cl_made_second = INT64_MIN;
  st->patent_rom = (sim->arch_variant & CRICKET_VARIANT_PATENT) != 0;
  st->display_timeout = st->host_monotonic + DISPLAY_SECONDS;
  st->chip = install_chip_record(sim, nullptr, &cricket_descriptor, st);
  sim->display_word_count = CRICKET_POSITIONS;
  // The reset has to follow the installation, since cricket_event finds the state through the chip
  // record. No ROM word is present in the zeroed state yet, so this reset skips the start-up run.
  chip_event(sim, nullptr, EVENT_RESET, 0, 0, nullptr);
  return true;
}
