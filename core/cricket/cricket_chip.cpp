// The Cricket CPU chip: its register table, creation, its events (reset,
// state save and restore, keys) and the processor-table operations on ROM
// and the program counter.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/chips/register_bounds.h"
#include "core/cricket/cricket_debug_facts.h"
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
#define CR_WIDE(name, field, radix) {name, 64, 1, radix, offsetof(cs_t, field), 8, nullptr, nullptr, 0}
#define CR_TIME(name, field, width, max) \
  {name, width, 1, 10, offsetof(cs_t, field), sizeof(cs_t::field), nullptr, time_set, max}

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
  cricket_host_refresh(sim, st);
  double remembered = cricket_watch_time(sim, st);
  int64_t offset = st->clock_offset_us;
  uint8_t frozen = st->frozen_time;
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
  st->clock_running = 0;
  st->sw_start = -1;
  st->display_timeout = st->host_monotonic + DISPLAY_SECONDS;
  st->dsp_dirty = 1;

  // The firmware's start-up runs until it first sleeps.
  if (st->rom_present[0])
    for (int i = 0; i < CRICKET_STARTUP_STEPS && !st->sleeping; i++) cricket_execute(sim);

  st->clock_offset_us = offset;
  st->frozen_time = frozen;
  if (frozen) {
    st->frozen_base = remembered;
    st->frozen_start = sim->cycle_count;
  }
  st->clock_running = 1;
  st->last_second = (int64_t)std::floor(cricket_watch_time(sim, st));
  st->last_hour = cricket_time_to_clock(st->cl, st->last_second);
  st->tick_quiet_until = 0;
}

static void before_save(sim_t* sim, cs_t* st) {
  cricket_host_refresh(sim, st);
  cricket_stopwatch_update(sim, st);
  double now = cricket_watch_time(sim, st);
  st->sw_saved_at_us = cricket_seconds_to_us(now);
  if (st->frozen_time) st->frozen_start_us = cricket_seconds_to_us(now);
}

static void after_load(sim_t* sim, cs_t* st) {
  cricket_host_refresh(sim, st);
  if (st->frozen_time && !std::isfinite(st->frozen_base)) st->frozen_time = 0;
  if (st->frozen_time) {
    st->frozen_base = (double)st->frozen_start_us / 1e6;
    st->frozen_start = sim->cycle_count;
  }
  st->sw_base = cricket_sw_hundredths(st->sw);
  if (!st->sw_started)
    st->sw_start = -1;
  else if (!st->frozen_time && st->sw_saved_at_us != 0)
    st->sw_start = (double)st->sw_saved_at_us / 1e6;
  else
    st->sw_start = cricket_watch_time(sim, st);
  st->clock_running = 1;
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
  if (!pressed) {
    if (st->patent_rom) st->s &= (uint16_t)~1u;
    return;
  }
  cricket_host_refresh(sim, st);
  st->stopwatch_keeps_display = code == KEY_STOPWATCH_1 || code == KEY_STOPWATCH_2;
  st->display_timeout =
      st->host_monotonic + (code == KEY_SHORT_DISPLAY ? DISPLAY_SECONDS_SHORT : DISPLAY_SECONDS);
  if (st->patent_rom) st->s |= 1;
  st->key_buf = (uint8_t)code;
  if (st->sleeping) sim_device_breakpoint(sim, 8);
  st->sleeping = 0;
}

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

static bool cricket_new(sim_t* sim) {
  cs_t* st = (cs_t*)alloc_zeroed(sizeof(cs_t));
  cricket_host_refresh(sim, st);
  int64_t local;
  double now = st->host_wall;
  // The watch shows local time: its offset from the host clock is the zone's.
  if (local_time_seconds((int64_t)std::floor(now), &local))
    st->clock_offset_us = cricket_seconds_to_us((double)local - now);
  st->sw_start = -1;
  st->last_second = -1;
  st->last_hour = -1;
  st->lit_shown = -1;
  st->patent_rom = (sim->arch_variant & CRICKET_VARIANT_PATENT) != 0;
  st->display_timeout = st->host_monotonic + DISPLAY_SECONDS;
  st->chip = install_chip_record(sim, nullptr, &cricket_descriptor, st);
  sim->display_word_count = CRICKET_POSITIONS;
  chip_event(sim, nullptr, EVENT_RESET, 0, 0, nullptr);
  return true;
}

// The simulator frees the chip's state with the chip.
static void cricket_free(sim_t*) {}

// --- ROM ---

static uint8_t cricket_banks_per_page(sim_t*) { return 1; }
static int cricket_page_size(sim_t*) { return CRICKET_PAGE_WORDS; }
static int cricket_rom_space(sim_t*) { return CRICKET_ROM_WORDS; }
static int cricket_ram_registers(sim_t*) { return 0; }

static bool cricket_page_info(sim_t* sim, uint8_t bank, uint8_t page, plugged_module_t** module, bool* ram,
                              bool* write_enable) {
  cs_t* st = cricket_state_of(sim);
  if (!st || bank != 0 || page >= CRICKET_PAGES) return false;
  const uint8_t* present = &st->rom_present[page * CRICKET_PAGE_WORDS];
  bool any = false;
  for (int i = 0; i < CRICKET_PAGE_WORDS && !any; i++) any = present[i] != 0;
  if (!any) return false;
  if (module) *module = nullptr;
  if (ram) *ram = false;
  if (write_enable) *write_enable = false;
  return true;
}

static bool cricket_read_rom(sim_t* sim, uint8_t bank, uint32_t address, rom_word_t* word) {
  cs_t* st = cricket_state_of(sim);
  if (!st || bank != 0 || address >= CRICKET_ROM_WORDS) return false;
  *word = st->rom[address];
  return st->rom_present[address] != 0;
}

static bool cricket_write_rom(sim_t* sim, uint8_t bank, uint32_t address, const rom_word_t* word) {
  cs_t* st = cricket_state_of(sim);
  if (!st || bank != 0 || address >= CRICKET_ROM_WORDS || *word > CRICKET_WORD_MASK) return false;
  st->rom[address] = *word;
  st->rom_present[address] = 1;
  return true;
}

// --- program counter ---

static void cricket_set_pc(sim_t* sim, uint32_t address) {
  cs_t* st = cricket_state_of(sim);
  if (!st) return;
  st->pc = (uint16_t)(address & CRICKET_PC_MASK);
  st->rom_page = (uint8_t)(st->pc / CRICKET_PAGE_WORDS);
}

static bool cricket_transfer_target(sim_t* sim, uint32_t word, uint32_t* target) {
  cs_t* st = cricket_state_of(sim);
  if (!st) return false;
  if (word == CRICKET_OP_RETURN) {
    *target = st->stack[(st->sp + 1) & 1] & CRICKET_PC_MASK;
    return true;
  }
  if (word == CRICKET_OP_KEYS) {
    uint32_t next = (st->pc + 1u) & CRICKET_PC_MASK;
    uint32_t page = next / CRICKET_PAGE_WORDS == st->pc / CRICKET_PAGE_WORDS ? st->rom_page * CRICKET_PAGE_WORDS
                                                                                : (next & 0xF00);
    *target = (page + st->key_buf) & CRICKET_PC_MASK;
    return true;
  }
  return false;
}

static bool cricket_at_boundary(sim_t*) { return true; }

bool cricket_disassemble(sim_t* sim, disasm_args_t* args, char* buf, size_t len);

// The watch starts from a reset once its definition is loaded.
static bool cricket_finish_init(sim_t* sim) {
  chip_event(sim, nullptr, EVENT_RESET, 0, 0, nullptr);
  return true;
}

static const processor_ops_t cricket_ops = {
    .new_processor = cricket_new,
    .free_processor = cricket_free,
    .parse_object_line = nullptr,
    .parse_listing_line = nullptr,
    .execute_cycle = cricket_execute,
    .execute_instruction = cricket_execute,
    .set_bank_group = nullptr,
    .get_max_rom_bank = cricket_banks_per_page,
    .get_rom_page_size = cricket_page_size,
    .get_max_rom_addr = cricket_rom_space,
    .create_page = nullptr,
    .destroy_page = nullptr,
    .get_page_info = cricket_page_info,
    .read_rom = cricket_read_rom,
    .write_rom = cricket_write_rom,
    .set_rom_write_enable = nullptr,
    .get_max_ram_addr = cricket_ram_registers,
    .create_ram = nullptr,
    .get_ram_address_present = nullptr,
    .read_ram = nullptr,
    .write_ram = nullptr,
    .set_pc = cricket_set_pc,
    .get_transfer_target = cricket_transfer_target,
    .at_instruction_boundary = cricket_at_boundary,
    .code_address = nullptr,
    .return_stack_depth = nullptr,
    .disassemble = cricket_disassemble,
    .print_state = nullptr,
    .return_stack_levels = 2,
    .dialects = 1u << MNEMONIC_VANTREL,
    .device_break_mask = 12,
    .finish_init = cricket_finish_init,
    .definition = &cricket_definition_rules,
    .debug = &cricket_debug_facts,
};

const processor_ops_t* cricket_processor_ops() { return &cricket_ops; }
