// The Panamatik LP board: fitting it to a Woodstock-family simulator, its
// step and its end, keys, switches, display hand-off, chip events and the
// register table of the chip "Panamatik LP".
#include "core/lp_board/panamatik.h"

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/calcdef/calcdef.h"
#include "core/calcdef/calcdef_record.h"
#include "core/chips/register_bounds.h"
#include "core/lp_board/panamatik_board.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"
#include "core/sound/beeper.h"

namespace {

// The family selects the firmware image and the number is the model's value within that family.
// Names may share a number: "25" and "25c" are both number 2 of family 0.
struct model_row_t {
  const char* name;
  int family;
  int number;
};

const model_row_t model_table[] = {
    {"21", 0, 0},  {"22", 0, 1},  {"25", 0, 2},  {"25c", 0, 2}, {"27", 0, 3},  {"29c", 0, 4},  {"31e", 1, 5},
    {"32e", 1, 6}, {"33e", 1, 7}, {"33c", 1, 7}, {"34c", 1, 8}, {"37e", 1, 9}, {"38e", 1, 10}, {"38c", 1, 10},
};

// On a Woodstock board model number 11 runs the HP-67.
constexpr int PANAMATIK_HP67_NUMBER = 11;

// Half-open ranges of model numbers: family 0 takes 0 to 16 and family 1 takes 5 to 10. Family 0
// therefore accepts numbers that have no row in model_table.
const int family_first[PANAMATIK_FAMILIES] = {0, 5};
const int family_end[PANAMATIK_FAMILIES] = {17, 11};

// Both settings are shared by all boards. This one is read at each panamatik_execute, so a change
// takes effect on the next step of a running board.
bool sleep_disabled_setting = false;
bool show_keys_setting = true;

// Both strings must end together, so "25" does not match the "25c" row. Only the caller's text is
// lowered, which means the names in model_table must stay in lower case.
const model_row_t* find_model(const char* name) {
  if (!name) return nullptr;
  for (const model_row_t& row : model_table) {
    size_t i = 0;
    while (row.name[i] && name[i] && std::tolower(static_cast<unsigned char>(name[i])) == row.name[i]) i++;
    if (!row.name[i] && !name[i]) return &row;
  }
  return nullptr;
}

panamatik_t* panamatik_state_of(sim_t* sim) { return sim ? sim->lp_board : nullptr; }

// Compares without regard to case and also demands equal length: a digest that is merely a prefix
// of the other does not match.
bool same_hex(const char* a, const char* b) {
  size_t i = 0;
  for (; a[i] && b[i]; i++)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return !a[i] && !b[i];
}

// One SPI bus serves the flash and the clock chip. The flash answers if both are selected, and
// with neither selected the PIC reads 0xFF.
uint8_t spi_exchange(void* user, uint8_t out) {
  auto* b = static_cast<panamatik_t*>(user);
  if (b->sst_selected) return panamatik_flash_exchange(b, out);
  if (b->clk_selected) return panamatik_rtc_exchange(b, out);
  return 0xFF;
}

// Inverts the model's 128-byte row in flash, turning a key code into its place in the matrix: row
// in the high four bits, column in the low four. Zero means that no key has the code, and if a
// code occurs twice the later entry wins. The board's own flash is read, so this must run again
// after that flash has been replaced.
void build_key_map(panamatik_t* b) {
  std::memset(b->key_map, 0, sizeof b->key_map);
  uint32_t m = b->model;
  for (int i = 5; i <= 39; i++) {
    uint8_t k = b->flash[m * 128 + static_cast<uint32_t>(i)];
    if (k < 1 || k > 254) continue;
    // Entry 17 lies in row 3 and gets column 3 in family 0, stored as 0x33. Family 1 numbers rows
    // 1 to 3 differently: there entry 17 gets column 2, entry 10 gets column 5, and entries 15 and
    // 16 share column 1.
    int c = i % 5 + 1;
    if (b->family == 1) {
      if (i <= 14) c = i % 5 == 0 ? 5 : i % 5;
      if (i / 5 == 3) c = i % 5 == 0 ? 1 : i % 5;
    }
    b->key_map[k] = static_cast<uint8_t>((i / 5) * 16 + c);
  }
}

// A request of -1 means that none is held, so a repeated call cancels nothing.
void withdraw_tone(panamatik_t* b) {
  if (b->tone_request >= 0) beeper_cancel_request(b->tone_request);
  b->tone_request = -1;
}

void copy_flash(panamatik_t* b, const panamatik_family_t* f) {
  std::memcpy(b->flash, f->flash, PANAMATIK_FLASH_BYTES);
  // The family's image is shared by its models; this byte in the board's private copy tells them
  // apart.
  b->flash[PANAMATIK_MODEL_BYTE] = b->model;
}

void hand_over_display(panamatik_t* b) {
  uint16_t words[PANAMATIK_DIGITS];
  panamatik_read_display(b, words);
  // The simulator is told only about changes, though this runs at every step.
  if (std::memcmp(words, b->display_words, sizeof words) == 0) return;
  std::memcpy(b->display_words, words, sizeof words);
  sim_send_display(b->sim);
}

void full_reset(panamatik_t* b, const panamatik_family_t* f) {
  copy_flash(b, f);
  panamatik_reset_pic(b);
}

}  // namespace

// Runs the PIC for the time of one simulator step. Cycles are counted in 16.16 fixed point and the
// remainder is carried over: at 2.5 cycles a step (0x28000) the first step runs 2 cycles and
// leaves 0x8000, and the second runs 3. Without the carry the PIC would fall behind steadily.
bool panamatik_execute(sim_t* sim) {
  panamatik_t* b = panamatik_state_of(sim);
  if (!b) return false;
  pic16f1_t* pic = &b->pic;
  uint32_t step = b->cycles_per_step;
  // Until the PIC reaches the cycle in fast_until, each step is worth sixteen times as many
  // cycles.
  if (pic->cycle < b->fast_until) step *= 16;
  uint64_t fraction = static_cast<uint64_t>(b->fraction) + step;
  pic->supply_volts = panamatik_supply_volts();
  pic->temperature_c = panamatik_temperature();
  // Bit 0 of the variable is cleared before each run, since the firmware may set it again.
  // sleep_forced remembers the override, so turning the setting off sets the bit once and then
  // leaves it to the firmware.
  if (sleep_disabled_setting) {
    pic->mem[PANAMATIK_SLEEP_VARIABLE] &= 0xFE;
    b->sleep_forced = 1;
  } else if (b->sleep_forced) {
    pic->mem[PANAMATIK_SLEEP_VARIABLE] |= 0x01;
    b->sleep_forced = 0;
  }
  pic16f1_run(pic, static_cast<int64_t>(fraction >> 16));
  b->fraction = static_cast<uint32_t>(fraction & 0xFFFF);
  panamatik_ir_check(b);
  panamatik_rtc_tick(b);
  hand_over_display(b);
  // Tested after the display hand-off, so a change made on the way into sleep still reaches the
  // simulator. A step that ends asleep is not added to cycle_count.
  if (pic->flags & PIC16F1_FLAG_ASLEEP) return false;
  sim->cycle_count++;
  return true;
}

void panamatik_free(sim_t* sim) {
  panamatik_t* b = panamatik_state_of(sim);
  const processor_ops_t* woodstock = woodstock_processor_ops();
  // The Woodstock processor's state is released even when no board is fitted; the rest applies to
  // a board only.
  if (woodstock && woodstock->free_processor) woodstock->free_processor(sim);
  if (!b) return;
  withdraw_tone(b);
  panamatik_family_t* f = panamatik_loaded_family(b->family);
  // Only the board that owns the family's clock writes it back, for the next board created in that
  // family to take up. The clock contents of other boards end with them.
  if (f && f->rtc_owner == b) {
    std::memcpy(f->rtc, b->rtc, sizeof f->rtc);
    f->rtc_offset = b->rtc_offset;
    f->rtc_saved = true;
    f->rtc_owner = nullptr;
  }
  sim->lp_board = nullptr;
  sim->board_ops = nullptr;
  // sim->ops points into the board's own memory, so it must be moved off before that memory is
  // freed.
  sim->ops = woodstock;
  if (b->chip) chip_record_free(b->chip);
  std::free(b);
}

namespace {

// The offset travels as a signed count of millionths inside the unsigned value: -1.5 becomes
// -1500000. set_rtc_offset reverses this, so anything finer than a millionth is lost in a save.
bool get_rtc_offset(sim_t*, chip_t* chip, const void*, size_t, uint64_t* value, int) {
  auto* b = static_cast<panamatik_t*>(chip->data);
  *value = static_cast<uint64_t>(static_cast<int64_t>(std::llround(b->rtc_offset * 1e6)));
  return true;
}

bool set_rtc_offset(sim_t*, chip_t* chip, void*, size_t, uint64_t value, int) {
  auto* b = static_cast<panamatik_t*>(chip->data);
  b->rtc_offset = static_cast<double>(static_cast<int64_t>(value)) / 1e6;
  return true;
}

bool get_pic_flags(sim_t*, chip_t* chip, const void*, size_t, uint64_t* value, int) {
  *value = static_cast<panamatik_t*>(chip->data)->pic.flags & PIC16F1_FLAG_STATE;
  return true;
}

// Flags outside PIC16F1_FLAG_STATE keep their present value. The schedule is recomputed because
// the state it was based on may have changed.
bool set_pic_flags(sim_t*, chip_t* chip, void*, size_t, uint64_t value, int) {
  if (value > PIC16F1_FLAG_STATE) return false;
  auto* b = static_cast<panamatik_t*>(chip->data);
  b->pic.flags = static_cast<uint8_t>((b->pic.flags & ~PIC16F1_FLAG_STATE) | value);
  pic16f1_update_schedule(&b->pic);
  return true;
}

#define PLAIN(name, width, field) \
  {name, width, 1, 16, offsetof(panamatik_t, field), sizeof(panamatik_t::field), nullptr, nullptr, 0}
#define BOUNDED(name, width, field, max) \
  {name, width, 1, 16, offsetof(panamatik_t, field), sizeof(((panamatik_t*)nullptr)->field), nullptr, bounded_set, max}
// The element count follows from the field's size. A max of 0 means no limit, in which case no
// bounded_set is installed.
#define ARRAY(name, width, field, max)                                                                    \
  {name, width, static_cast<int32_t>(sizeof(((panamatik_t*)nullptr)->field) / sizeof(((panamatik_t*)nullptr)->field[0])), \
   16, offsetof(panamatik_t, field), sizeof(((panamatik_t*)nullptr)->field[0]), nullptr, max ? bounded_set : nullptr, max}

// Names here are also compared as text in panamatik_register_equals and
// panamatik_register_pristine. Renaming a register without changing those strings still compiles
// but alters their answers.
const register_descriptor_t board_registers[] = {
    ARRAY("flash", 8, flash, 0),
    ARRAY("rtc", 8, rtc, 0),
    {"rtc_offset", 64, 1, 10, offsetof(panamatik_t, rtc_offset), 8, get_rtc_offset, set_rtc_offset, 0},
    PLAIN("image", 64, generation),
    PLAIN("writes", 32, writes),
    BOUNDED("type", 8, type, 16),
    BOUNDED("sleep_forced", 1, sleep_forced, 1),
    ARRAY("keys", 8, keys, 0x3E),
    BOUNDED("ts", 1, ts, 1),
    BOUNDED("run", 1, run, 1),
    ARRAY("mem", 8, pic.mem, 0),
    BOUNDED("pc", 15, pic.pc, 0x7FFF),
    ARRAY("stack", 16, pic.stack, 0x7FFF),
    PLAIN("cycle", 64, pic.cycle),
    PLAIN("balance", 64, pic.balance),
    ARRAY("pins", 8, pic.pins, 0),
    ARRAY("pwm", 8, pic.pwm, 1),
    {"pic_flags", 4, 1, 16, offsetof(panamatik_t, pic.flags), 1, get_pic_flags, set_pic_flags, 0},
    PLAIN("ssp_tx", 8, pic.ssp_tx),
    BOUNDED("adc_channel", 5, pic.adc_channel, 31),
    PLAIN("tx_byte", 8, pic.tx_byte),
    PLAIN("ssp_done", 64, pic.ssp_done),
    PLAIN("adc_done", 64, pic.adc_done),
    PLAIN("tx_done", 64, pic.tx_done),
    PLAIN("tx_frame", 32, pic.tx_frame),
    BOUNDED("t0_presc", 8, pic.t0_presc, 255),
    BOUNDED("t1_presc", 8, pic.t1_presc, 7),
    BOUNDED("t2_presc", 8, pic.t2_presc, 63),
    BOUNDED("t2_postsc", 4, pic.t2_postsc, 15),
    ARRAY("duty", 16, pic.duty, 1023),
    BOUNDED("t1cki_hz", 32, pic.t1cki_hz, 32768),
    BOUNDED("t1cki_phase", 64, pic.t1cki_phase, PIC16F1_CYCLES_PER_SECOND - 1),
    BOUNDED("sst_selected", 1, sst_selected, 1),
    BOUNDED("sst_pos", 16, sst_pos, 260),
    PLAIN("sst_command", 8, sst_command),
    PLAIN("sst_status", 8, sst_status),
    BOUNDED("sst_count", 16, sst_count, 256),
    BOUNDED("sst_address", 19, sst_address, PANAMATIK_FLASH_BYTES - 1),
    ARRAY("sst_data", 8, sst_data, 0),
    PLAIN("sst_busy_until", 64, sst_busy_until),
    BOUNDED("clk_selected", 1, clk_selected, 1),
    BOUNDED("clk_read", 1, clk_read, 1),
    PLAIN("clk_pos", 8, clk_pos),
    BOUNDED("clk_address", 5, clk_address, 31),
    ARRAY("segments", 8, segments, 0),
    PLAIN("comma", 16, comma),
    BOUNDED("slot", 4, slot, PANAMATIK_DIGITS),
    BOUNDED("pattern", 9, pattern, 0x1FF),
    PLAIN("since", 64, since),
    BOUNDED("row", 4, row, PANAMATIK_DIGITS),
    PLAIN("lata", 8, lata),
    PLAIN("latd", 8, latd),
    BOUNDED("fresh", 1, fresh, 1),
    PLAIN("driven", 64, driven),
    BOUNDED("ir_active", 1, ir_active, 1),
    BOUNDED("ir_buzzer", 1, ir_buzzer, 1),
    BOUNDED("ir_level", 1, ir_level, 1),
    PLAIN("ir_start", 64, ir_start),
    PLAIN("ir_edge", 64, ir_edge),
    BOUNDED("ir_slots", 30, ir_slots, 0x3FFFFFFF),
    ARRAY("ir_line", 8, ir_line, 0),
    BOUNDED("ir_length", 8, ir_length, PANAMATIK_IR_LINE),
};

int board_event(sim_t* sim, chip_t* chip, int event, int, int, void*) {
  auto* b = static_cast<panamatik_t*>(chip->data);
  panamatik_family_t* f = panamatik_loaded_family(b->family);
  switch (event) {
    case EVENT_RESET:
      panamatik_reset_pic(b);
      break;
    // Unlike a plain reset, this also discards what was written to the flash. The clock registers
    // are kept.
    case EVENT_CLEAR_MEMORY:
      if (f) full_reset(b, f);
      break;
    // Puts clock, flash and PIC into a known state before saved values are laid over it. The
    // offset is refreshed after the clearing because it has to belong to the zeroed clock.
    case EVENT_RESTORE_STARTING:
      if (!f) break;
      std::memset(b->rtc, 0, sizeof b->rtc);
      panamatik_rtc_refresh_offset(b);
      full_reset(b, f);
      break;
    // Rebuilds what is derived from restored registers: the key map from flash, the timer input
    // rate from the clock chip, then the PIC's schedule from the result.
    case EVENT_RESTORE_COMPLETED:
      panamatik_rtc_refresh_offset(b);
      build_key_map(b);
      b->pic.t1cki_hz = panamatik_rtc_square_wave(b);
      pic16f1_update_schedule(&b->pic);
      // All ones make the comparison in hand_over_display find a difference, unless the real words
      // are all ones too, so the restored display is sent even if it equals the one shown before.
      std::memset(b->display_words, 0xFF, sizeof b->display_words);
      hand_over_display(b);
      break;
    default:
      break;
  }
  (void)sim;
  return 0;
}

const chip_descriptor_t board_descriptor = {
    .name = "Panamatik LP",
    .kind = CHIP_KIND_PANAMATIK_LP,
    .register_count = static_cast<int32_t>(sizeof board_registers / sizeof board_registers[0]),
    .registers = board_registers,
    .event = board_event,
};

}  // namespace

// Rebuilds the PIC and clears the serial, display and infrared state around it. The flash, the
// clock registers, the keys held down and the power switch are not cleared, so they carry over a
// reset.
void panamatik_reset_pic(panamatik_t* b) {
  panamatik_family_t* f = panamatik_loaded_family(b->family);
  pic16f1_io_t io{};
  io.user = b;
  io.port_write = panamatik_port_write;
  io.spi_exchange = spi_exchange;
  io.convert = panamatik_convert;
  // Taken before pic16f1_build sets up the PIC anew and put back afterwards. A supply of zero
  // counts as not set and leaves the builder's values in place.
  double volts = b->pic.supply_volts, temperature = b->pic.temperature_c;
  pic16f1_build(&b->pic, &io);
  if (volts > 0) b->pic.supply_volts = volts, b->pic.temperature_c = temperature;
  if (f) std::memcpy(b->pic.program, f->program, sizeof b->pic.program);
  b->sst_selected = b->clk_selected = 0;
  b->sst_pos = b->sst_count = 0;
  b->clk_pos = 0;
  std::memset(b->segments, 0, sizeof b->segments);
  b->comma = 0;
  b->slot = b->row = b->fresh = 0;
  b->pattern = 0;
  b->since = b->driven = 0;
  b->lata = b->latd = 0;
  b->ir_active = b->ir_buzzer = b->ir_level = 0;
  b->ir_start = b->ir_edge = 0;
  b->ir_slots = 0;
  b->ir_length = 0;
  b->buzzer_hz = 0;
  // The clock chip keeps its registers, so the rate of its square wave is read from them again.
  // The schedule must be computed after that, as the rate feeds a timer.
  b->pic.t1cki_hz = panamatik_rtc_square_wave(b);
  pic16f1_update_schedule(&b->pic);
  b->run = 1;
  b->type = b->model;
  // ts is the inverse of the power switch, as in panamatik_set_switch, so a reset while switched
  // off does not turn the board on.
  b->ts = b->switched_on ? 0 : 1;
  b->fraction = 0;
  withdraw_tone(b);
  // Idle inputs: no key down, the clock's interrupt line high.
  b->pic.pins[1] |= 0x3F;
}

// False means that no board was fitted, either because the model has none or because a step
// failed; only image and digest failures leave an error text. The simulator's lp_board, board_ops
// and ops are set after the last possible failure, so they never point to a freed board.
bool panamatik_create(sim_t* sim) {
  if (!sim || !sim->calcdef) return false;
  const model_row_t* row = find_model(calcdef_get_model(sim->calcdef));
  if (!row) return false;
  char error[512];
  panamatik_family_t* f = panamatik_family(row->family, sim->definition_path, error, sizeof error);
  if (!f) {
    calcdef_set_error(sim->calcdef, "%s", error);
    return false;
  }
  // The digest is optional: a definition that gives none accepts the image as loaded.
  const char* wanted = calcdef_get_board_sha256(sim->calcdef);
  if (wanted && !same_hex(wanted, f->sha256)) {
    calcdef_set_error(sim->calcdef, "the board firmware %s does not have the SHA-256 the definition gives", f->path);
    return false;
  }
  auto* b = static_cast<panamatik_t*>(std::calloc(1, sizeof(panamatik_t)));
  if (!b) return false;
  b->sim = sim;
  b->family = row->family;
  b->model = static_cast<uint8_t>(row->number);
  b->switched_on = 1;
  // Must be set before panamatik_reset_pic, which withdraws any tone: the zero left by calloc
  // would count as a real request and be cancelled.
  b->tone_request = -1;
  b->generation = f->generation;
  // The clock continues from the owner's live registers if a board of the family is running,
  // otherwise from the copy the last owner left. With neither, the registers stay zero.
  if (f->rtc_owner) {
    std::memcpy(b->rtc, f->rtc_owner->rtc, sizeof b->rtc);
    b->rtc_offset = f->rtc_owner->rtc_offset;
  } else if (f->rtc_saved) {
    std::memcpy(b->rtc, f->rtc, sizeof b->rtc);
    b->rtc_offset = f->rtc_offset;
  }
  panamatik_rtc_refresh_offset(b);
  copy_flash(b, f);
  // Set ahead of the reset, which carries these two values over into the PIC it builds.
  b->pic.supply_volts = panamatik_supply_volts();
  b->pic.temperature_c = panamatik_temperature();
  panamatik_reset_pic(b);
  build_key_map(b);
  // PIC cycles per simulator step, stored in 16.16 fixed point: a ratio of 1.5 becomes 98304. A
  // definition without a clock frequency gets one cycle per step instead of a division by zero.
  double steps_per_second = calcdef_get_clock_frequency(sim->calcdef) / get_arch_info(ARCH_WOODSTOCK)->cycles_per_word;
  double per_step = steps_per_second > 0 ? static_cast<double>(PIC16F1_CYCLES_PER_SECOND) / steps_per_second : 1.0;
  b->cycles_per_step = static_cast<uint32_t>(std::lround(per_step * 65536.0));
  if (!panamatik_processor_ops(&b->ops)) {
    std::free(b);
    return false;
  }
  b->chip = install_chip_record(sim, nullptr, &board_descriptor, b);
  if (!b->chip) {
    std::free(b);
    return false;
  }
  // Static because the simulator keeps the pointer after this function returns.
  static const sim_board_ops_t board_hooks = {
      .display = panamatik_display,
      .set_switch = panamatik_set_switch,
  };
  sim->lp_board = b;
  sim->board_ops = &board_hooks;
  sim->ops = &b->ops;
  // The first board of a family owns the clock; later ones run on their own copy unless they claim
  // it.
  if (!f->rtc_owner) f->rtc_owner = b;
  return true;
}

// Stores the clock as panamatik_free does but keeps the ownership, so the family's copy can be
// brought up to date while the board runs. Boards that do not own the clock change nothing.
void panamatik_rtc_refresh_saved(panamatik_t* b) {
  panamatik_family_t* f = panamatik_loaded_family(b->family);
  if (!f || f->rtc_owner != b) return;
  std::memcpy(f->rtc, b->rtc, sizeof f->rtc);
  f->rtc_offset = b->rtc_offset;
  f->rtc_saved = true;
}

// The earlier request is withdrawn first, so a board holds at most one tone. Off, or a frequency
// of zero, just ends it.
void panamatik_buzzer(panamatik_t* b, bool on, double hz) {
  withdraw_tone(b);
  if (on && hz > 0) b->tone_request = beeper_tone_shaped(hz, 0.1, 0, beeper_square_wave, 2);
}

bool panamatik_present(sim_t* sim) { return panamatik_state_of(sim) != nullptr; }

bool panamatik_sleeping(sim_t* sim) {
  panamatik_t* b = panamatik_state_of(sim);
  return b && (b->pic.flags & PIC16F1_FLAG_ASLEEP);
}

bool panamatik_switched_on(sim_t* sim) {
  panamatik_t* b = panamatik_state_of(sim);
  return b && b->switched_on;
}

uint64_t panamatik_image_generation(sim_t* sim) {
  panamatik_t* b = panamatik_state_of(sim);
  if (!b) return 0;
  panamatik_family_t* f = panamatik_loaded_family(b->family);
  return f ? f->generation : 0;
}

// Without a board the range of family 0 applies.
bool panamatik_model_in_family(sim_t* sim, int number) {
  panamatik_t* b = panamatik_state_of(sim);
  int family = b ? b->family : 0;
  return number >= family_first[family] && number < family_end[family];
}

// Read from the PIC's memory, so it follows the firmware and may differ from the configured model.
// A value outside the family gives -1, for example 3 on a family 1 board.
int panamatik_running_model(sim_t* sim) {
  panamatik_t* b = panamatik_state_of(sim);
  if (!b) return -1;
  const int number = b->pic.mem[PANAMATIK_MODEL_VARIABLE];
  return panamatik_model_in_family(sim, number) ? number : -1;
}

int panamatik_configured_model(sim_t* sim) {
  panamatik_t* b = panamatik_state_of(sim);
  return b ? b->model : -1;
}

// The first matching row wins, so number 2 in family 0 is "25" and never "25c". Number 11 there
// has no row and is answered separately; 12 to 16 are in range but yield null.
const char* panamatik_model_table_name(sim_t* sim, int number) {
  panamatik_t* b = panamatik_state_of(sim);
  if (!b || !panamatik_model_in_family(sim, number)) return nullptr;
  if (b->family == 0 && number == PANAMATIK_HP67_NUMBER) return "67";
  for (const model_row_t& row : model_table)
    if (row.family == b->family && row.number == number) return row.name;
  return nullptr;
}

const char* panamatik_model_key_letters(sim_t* sim, int number) {
  panamatik_t* b = panamatik_state_of(sim);
  return b && b->family == 0 && number == PANAMATIK_HP67_NUMBER ? "ABCDE" : nullptr;
}

// Compares the board's recorded generation with that of the image now loaded. The recorded one is
// also the "image" register, so restoring a state can make the two differ.
bool panamatik_image_current(sim_t* sim) {
  panamatik_t* b = panamatik_state_of(sim);
  return b && panamatik_image_generation(sim) == b->generation && panamatik_model_in_family(sim, b->type);
}

void panamatik_set_output_callback(chip_t* chip, panamatik_output_fn callback, void* user_data) {
  // The descriptor shows that chip->data really is a panamatik_t, which the cast below depends on.
  if (!chip || chip->descriptor != &board_descriptor) return;
  auto* b = static_cast<panamatik_t*>(chip->data);
  b->output = callback;
  b->output_data = user_data;
}

bool panamatik_display(sim_t* sim, uint64_t* words) {
  panamatik_t* b = panamatik_state_of(sim);
  if (!b) return false;
  for (int i = 0; i < SIM_DISPLAY_WORDS; i++) words[i] = i < PANAMATIK_DIGITS ? b->display_words[i] : 0;
  // In family 1 any nonzero first word is reported as 64, whatever its pattern.
  if (b->family == 1) words[0] = words[0] ? 64 : 0;
  return true;
}

// Translates a key code to a hardware code, then through key_map to a matrix place: 0x33 sets bit
// 3 of keys[3]. With a board fitted the answer is true even for a key that leads nowhere, because
// the board has dealt with it; false means only that there is no board.
bool panamatik_key(sim_t* sim, int32_t code, bool pressed) {
  panamatik_t* b = panamatik_state_of(sim);
  if (!b) return false;
  int hw = 0, n1 = -1, n2 = -1;
  chip_t *c1 = nullptr, *c2 = nullptr;
  if (!calcdef_get_key_target(sim->calcdef, code, &hw, &c1, &n1, &c2, &n2)) return true;
  if (hw < 0 || hw > 255) return true;
  uint8_t at = b->key_map[hw];
  if (!at) return true;
  int row = at >> 4, column = at & 15;
  // Keeps the index into keys and the column bit within the matrix.
  if (row < 1 || row > 12 || column < 1 || column > 5) return true;
  if (pressed && (b->pic.flags & PIC16F1_FLAG_ASLEEP)) panamatik_rtc_refresh_offset(b);
  if (pressed)
    b->keys[row] |= static_cast<uint8_t>(1u << column);
  else
    b->keys[row] &= static_cast<uint8_t>(~(1u << column));
  panamatik_refresh_keys(b);
  return true;
}

bool panamatik_set_switch(sim_t* sim, int sw, int position) {
  panamatik_t* b = panamatik_state_of(sim);
  if (!b) return false;
  // Switch 0 is the power switch. The clock steps run only on a real change and compare with the
  // old switched_on, so that field is updated after them.
  if (sw == 0) {
    bool on = position != 0;
    if (on && !b->switched_on) panamatik_rtc_refresh_offset(b);
    if (on != (b->switched_on != 0)) panamatik_rtc_power(b, on);
    b->switched_on = on;
    b->ts = on ? 0 : 1;
    return true;
  }
  // The position that has a target in the definition counts as on; if several have one, the
  // highest wins. With none it stays -1, which positions 0 to 2 never equal, so the pin stays low.
  int on_position = -1;
  for (int p = 0; p <= 2; p++) {
    chip_t* chip = nullptr;
    int number = 0, value = 0;
    if (calcdef_get_switch_target(sim->calcdef, sw, p, 0, &chip, &number, &value)) on_position = p;
  }
  uint8_t bit = b->family == 1 ? 0x08 : 0x10;
  pic16f1_set_pins(&b->pic, 0, position == on_position ? bit : 0, bit);
  return true;
}

// Takes a 12-character text from the flash and replaces its "00" with the model's two BCD digits:
// 0x25 turns "00" into "25". Outer spaces are trimmed. The size must be at least 13, for the
// characters and the NUL.
bool panamatik_model_name(sim_t* sim, int number, char* text, int size) {
  panamatik_t* b = panamatik_state_of(sim);
  if (!b || number < 0 || number > 16 || size <= 12) return false;
  char name[13];
  std::memcpy(name, b->flash + 0x37D5C, 12);
  name[12] = 0;
  char* zeros = std::strstr(name, "00");
  uint8_t bcd = b->flash[0x4000 + number];
  // Both halves of the byte must be decimal digits; 0xA0 or 0x1A is refused.
  if (!zeros || bcd >= 0xA0 || (bcd & 0x0F) > 9) return false;
  zeros[0] = static_cast<char>('0' + (bcd >> 4));
  zeros[1] = static_cast<char>('0' + (bcd & 0x0F));
  for (int i = 0; i < 12; i++)
    if (!std::isprint(static_cast<unsigned char>(name[i]))) return false;
  int start = 0, end = 12;
  while (start < end && name[start] == ' ') start++;
  while (end > start && name[end - 1] == ' ') end--;
  std::snprintf(text, static_cast<size_t>(size), "%.*s", end - start, name + start);
  return true;
}

// Tells whether a value is the default of that register element. Flash, memory and stack are
// compared with the family's copies, and the listed names default to zero. False for any other
// register means that no default is known here, not that the value has changed.
bool panamatik_register_equals(sim_t* sim, chip_t* chip, int reg, int element, uint64_t value) {
  (void)sim;
  if (!chip || chip->descriptor != &board_descriptor || reg < 0 ||
      reg >= board_descriptor.register_count)
    return false;
  auto* b = static_cast<panamatik_t*>(chip->data);
  panamatik_family_t* f = panamatik_loaded_family(b->family);
  const char* name = board_registers[reg].name;
  if (element < 0 || element >= board_registers[reg].element_count) return false;
  if (!std::strcmp(name, "flash")) return f && f->flash[element] == value;
  if (!std::strcmp(name, "mem")) return f && f->pristine->mem[element] == value;
  if (!std::strcmp(name, "stack")) return f && f->pristine->stack[element] == value;
  static const char* const zero_default[] = {"sleep_forced", "keys",  "pwm",  "sst_data", "segments",
                                             "ir_line",      "comma", "slot", "pattern",  "since"};
  for (const char* z : zero_default)
    if (!std::strcmp(name, z)) return value == 0;
  return false;
}

bool panamatik_register_pristine(sim_t* sim, chip_t* chip, int reg) {
  if (!chip || chip->descriptor != &board_descriptor || reg < 0 || reg >= board_descriptor.register_count)
    return false;
  auto* b = static_cast<panamatik_t*>(chip->data);
  panamatik_family_t* f = panamatik_loaded_family(b->family);
  const register_descriptor_t& rd = board_registers[reg];
  const uint8_t* mine = reinterpret_cast<const uint8_t*>(b) + rd.offset;
  size_t bytes = rd.size * static_cast<size_t>(rd.element_count);
  // The family's image lacks the patch from copy_flash, so the model byte counts as a change
  // unless both numbers agree.
  if (!std::strcmp(rd.name, "flash")) return f && std::memcmp(mine, f->flash, bytes) == 0;
  if (!std::strcmp(rd.name, "mem")) return f && std::memcmp(mine, f->pristine->mem, bytes) == 0;
  if (!std::strcmp(rd.name, "stack")) return f && std::memcmp(mine, f->pristine->stack, bytes) == 0;
  // Asking about element 0 with value 0 only finds out whether the register is one of those that
  // default to zero; the loop then checks all its bytes.
  if (!panamatik_register_equals(sim, chip, reg, 0, 0)) return false;
  for (size_t i = 0; i < bytes; i++)
    if (mine[i]) return false;
  return true;
}

// Takes the clock over even from a running owner. The former owner then no longer saves its clock
// when it is freed.
void panamatik_claim_clock(sim_t* sim) {
  panamatik_t* b = panamatik_state_of(sim);
  if (!b) return;
  panamatik_family_t* f = panamatik_loaded_family(b->family);
  if (f) f->rtc_owner = b;
}

void panamatik_set_sleep_disabled(bool on) { sleep_disabled_setting = on; }
bool panamatik_sleep_disabled() { return sleep_disabled_setting; }
void panamatik_set_show_keys(bool on) { show_keys_setting = on; }
bool panamatik_show_keys() { return show_keys_setting; }
