// Creating, binding, rebuilding and freeing a calculator instance.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/calcdef/calcdef.h"
#include "core/lp_board/panamatik.h"
#include "core/sim/arch.h"
#include "core/sim/sim_init.h"
#include "core/sound/beeper.h"
#include "core/util/strings.h"
#include "hp75/hp75_services.h"
#include "hpil/hp75_loop_devices.h"
#include "hpil/hpil_links.h"
#include "instance/calc.h"
#include "skins/overlay/overlay.h"
#include "instance/calc_links.h"
#include "instance/calc_open.h"
#include "instance/calc_skin.h"
#include "instance/calc_trace.h"
#include "instance/key_state.h"
#include "instance/machine_services.h"
#include "skins/slide_switch.h"

namespace {

enum { ARCH_VARIANT_ACT_PRINTER = 0x10 };

std::atomic<int> live_count{0};
char open_error[CALC_ERROR_MAX];
calc_sim_maker_fn sim_maker;
calc_claim_release_fn claim_release_fn;

// The calculator is handed over as callback data, so a simulator under construction can already
// write its display words. calc_rebuild_sim saves them for this reason.
sim_t* make_sim(calc_t* calc) {
  calc_sim_maker_fn maker = sim_maker ? sim_maker : sim_init;
  return maker(calc->definition_path, update_display_words, calc);
}

int chip_kind(const chip_t* chip) { return chip->descriptor ? chip->descriptor->kind : CHIP_KIND_UNKNOWN; }

// False if the chip has no such register or it cannot be read.
bool read_crc(sim_t* sim, chip_t* chip, const char* name, int element, uint64_t* value) {
  int reg = sim_find_chip_register(sim, chip, name);
  return reg >= 0 && sim_read_register(sim, chip, reg, element, value);
}

}  // namespace

const char* const CALC_OPEN_FAILED =
    "Cannot load calculator. Select a prepared KML file with its VCD and image assets.";

// calc_alloc gives a zeroed record; this sets the fields whose idle state has to be stated, such
// as the no-key marks and the speed.
void calc_set_defaults(calc_t* calc, bool shown) {
  calc->key_down = CALC_NO_KEY;
  calc->mouse_key = CALC_NO_KEY;
  calc->pc_key = -1;
  calc->repaint = 1;
  calc->hidden = !shown;
  calc->speed = 1.0;
}

// ROM words in the definition are enough, and so is an architecture that takes its firmware from
// the ROM folder. Needs a simulator; on failure the reason is left in open_error.
bool calc_has_firmware(calc_t* calc) {
  if (calcdef_rom_word_count(sim_get_calcdef(calc->sim)) != 0) return true;
  if (get_arch_info(calc->sim->arch)->firmware_in_rom_folder) return true;
  char* pos = open_error;
  int left = (int)sizeof open_error;
  buffer_printf(&pos, &left,
                "Cannot load calculator definition: %s holds no ROM words, so the calculator has no firmware to run.",
                calc->definition_path);
  return false;
}

bool calc_make_machine(calc_t* calc) {
  calc->repaint = 1;
  calc->sim = make_sim(calc);
  calc->machine = machine_services_for(calc->sim);
  if (!calc->sim) {
    // Without a reason from the definition loader the message already in open_error stays, which
    // is why calc_open_definition fills in the general one beforehand.
    const char* why = calcdef_last_error();
    if (why && why[0]) {
      // The definition's own text names the file only for some failures.
      char* pos = open_error;
      int left = (int)sizeof open_error;
      buffer_printf(&pos, &left, "Cannot load calculator definition: %s", why);
      if (!strstr(why, calc->definition_path)) buffer_printf(&pos, &left, "\n\n%s", calc->definition_path);
    }
    return false;
  }
  return true;
}

// Outputs are bound before the reset, and the switches are set after it and before the simulator
// starts, so its first instructions see their final positions. op_shadow_open relies on
// set_switches being false and sets them itself.
void calc_start_machine(calc_t* calc, bool set_switches) {
  if (calc_machine(calc)->start) calc_machine(calc)->start(calc);
  calc_bind_chips(calc);
  sim_reset(calc->sim);
  hp75_reset_large_screen(calc);
  if (set_switches) calc_skin_set_switches(calc);
  if (set_switches && !calc->sim->lp_board) switch_sync_from_ext_flag(calc->sim);
  sim_start(calc->sim);
}

char* calc_open_error_text() { return open_error; }

// Counts the instance as live; calc_free takes it off again, so an instance has to be freed there
// and not with free alone.
calc_t* calc_alloc() {
  calc_t* calc = (calc_t*)calloc(1, sizeof(calc_t));
  if (calc) live_count.fetch_add(1);
  return calc;
}

bool calc_any_alive() { return live_count.load() != 0; }
int calc_live_count() { return live_count.load(); }
void calc_set_claim_release(calc_claim_release_fn release) { claim_release_fn = release; }

bool calc_has_sim(const calc_t* calc) { return calc && calc->sim; }
const char* calc_open_error() { return open_error; }

// Null goes back to sim_init, and the returned maker lets a caller restore what was set before.
calc_sim_maker_fn calc_set_sim_maker(calc_sim_maker_fn maker) {
  calc_sim_maker_fn previous = sim_maker;
  sim_maker = maker;
  return previous;
}

calc_t* calc_open_definition(const char* path) {
  snprintf(open_error, sizeof open_error, "%s", CALC_OPEN_FAILED);
  // A path that does not fit is refused, as a cut one would name another file.
  if (!path || !path[0] || strlen(path) >= CALC_PATH_MAX) return nullptr;
  calc_t* calc = calc_alloc();
  if (!calc) return nullptr;
  calc_set_defaults(calc, false);
  snprintf(calc->definition_path, sizeof calc->definition_path, "%s", path);
  if (!calc_make_machine(calc)) {
    calc_free(calc);
    return nullptr;
  }
  calc_start_machine(calc, false);
  // An empty text marks success, replacing the failure message set at the start.
  open_error[0] = 0;
  return calc;
}

// A line reached the paper: the printer-key automation schedules a press.
static void paper_line_printed(void* data) {
  calc_t* calc = (calc_t*)data;
  if (calc->printer_auto & CALC_PRINTER_AUTO_ON) {
    calc->printer_auto |= 1;
    // Each printed line starts the countdown afresh, so it runs from the last line printed.
    calc->printer_countdown = PAPER_LINE_SECONDS;
  }
}

// Walks the chip list and keeps the pointers that keys, cards and links need later. It runs again
// after a rebuild; the paper's rows are allocated only if there are none, so earlier output
// survives. If that allocation fails the printer chip is still noted, but gets no paper output.
void calc_bind_chips(calc_t* calc) {
  if (!calc_has_sim(calc)) return;
  if (!calc->paper.rows) paper_alloc(&calc->paper);
  calc->paper.line_printed = paper_line_printed;
  calc->paper.line_printed_data = calc;
  sim_t* sim = calc->sim;
  bool paper = calc->paper.rows != nullptr;
  for (chip_t* chip = sim->first_chip; chip; chip = chip->next) {
    int kind = chip_kind(chip);
    if (kind == CHIP_KIND_BLINKY || kind == CHIP_KIND_PANAMATIK_LP) calc->ir_chip = chip;
    // An ACT chip counts as a printer only with the printer bit in the architecture variant; the
    // other three kinds always do.
    bool printer = (kind == CHIP_KIND_ACT && (sim->arch_variant & ARCH_VARIANT_ACT_PRINTER)) ||
                   kind == CHIP_KIND_PICK || kind == CHIP_KIND_HELIOS || kind == CHIP_KIND_PANAMATIK_LP;
    if (printer) {
      if (paper) chip_set_output(chip, paper_append_line_cb, &calc->paper);
      calc->printer_chip = chip;
    }
    if (kind == CHIP_KIND_CRC) {
      chip_set_output(chip, crc_card_changed, calc);
      calc->card_reader_chip = chip;
    }
    if (kind == CHIP_KIND_HPIL || kind == CHIP_KIND_CAPRICORN_CPU) {
      calc->hpil_chip = chip;
      // This processor prints to the paper itself but is not noted as printer_chip, so the printer
      // key sends it no event.
      if (kind == CHIP_KIND_CAPRICORN_CPU) {
        if (paper) chip_set_output(chip, paper_append_line_cb, &calc->paper);
        hp75_loop_devices_install(sim);
        hp75_apply_loop_devices(calc);
      }
    }
  }
}

// Builds the new simulator completely before touching the old one. Until every check has passed a
// failure can go back to the old simulator, though its keys stay released; after that nothing can
// fail.
bool calc_rebuild_sim(calc_t* calc, calc_fill_fn fill, void* data) {
  if (!calc || !fill) return false;
  calc_release_all_keys(calc);
  sim_t* old = calc->sim;
  bool ran = old && sim_running(old);
  if (old) sim_stop(old);
  uint64_t words[SIM_DISPLAY_WORDS];
  memcpy(words, calc->display_words, sizeof words);

  sim_t* fresh = make_sim(calc);
  card_image_t* copy = nullptr;
  // The order matters: the card copy is read from the new simulator after fill has put its
  // contents in.
  bool ok = fresh && calc_skin_suits(calc, fresh) && fill(fresh, data) && crc_take_card_copy(fresh, &copy);
  if (!ok) {
    if (fresh) sim_quit(fresh);
    free(copy);
    // The discarded simulator may have written its own words into the display, so the saved ones
    // are put back.
    memcpy(calc->display_words, words, sizeof words);
    calc->display_words_synced = 0;
    calc->repaint = 1;
    if (ran) sim_start(old);
    return false;
  }

  // Links and trace are closed while the old simulator still exists, and a beep it had asked for
  // is taken and dropped.
  calc_close_links(calc);
  beeper_take_request();
  trace_destroy(calc);
  sim_quit(old);
  calc->sim = fresh;
  // What the fresh simulator says of its words is against its own hand-offs.
  calc->display_words_synced = 0;
  calc->machine = machine_services_for(fresh);
  if (!calc->hidden) panamatik_select_for_options(fresh);
  calc_release_all_keys(calc);
  free(calc->card_copy);
  calc->card_copy = copy;
  // These point into the simulator just freed. Binding sets only the ones it finds, so a chip kind
  // missing from the new one would leave a stale pointer.
  calc->card_reader_chip = calc->printer_chip = calc->hpil_chip = calc->ir_chip = nullptr;
  calc->card_slot.rebuild_count++;
  card_slot_clear(&calc->card_slot);
  if (copy) calc->card_slot.card_copy = calc->card_slot.moving = 1;
  // The release was counted in the old simulator's cycles, which mean nothing against the new
  // count.
  calc->released = 0;
  calc->fraction = 0;
  calc->paper.change_count++;
  calc_bind_chips(calc);
  hp75_reset_large_screen(calc);
  if (calc_machine(calc)->rebuilt) calc_machine(calc)->rebuilt(calc);
  if (ran) sim_start(fresh);
  calc->repaint = 1;
  return true;
}

// Trace, links and keys are dealt with while the simulator is still there, then the simulator
// goes, and last what the instance owns. The live count drops only after the memory is freed.
void calc_free(calc_t* calc) {
  if (!calc) return;
  trace_destroy(calc);
  calc_close_links(calc);
  if (calc->sim) {
    calc_release_all_keys(calc);
    sim_quit(calc->sim);
    calc->sim = nullptr;
    calc->machine = nullptr;
  }
  for (int i = 0; i < calc->claim_count && i < CALC_CLAIMS; i++)
    if (claim_release_fn) claim_release_fn(calc->claims[i]);
  calc->claim_count = 0;
  render_state_free(&calc->render);
  calc_skin_free(calc);
  overlay_free(calc->overlay);
  paper_free(&calc->paper);
  free(calc->card_copy);
  card_slot_clear(&calc->card_slot);
  free(calc);
  live_count.fetch_sub(1);
}

// For an instance with a borrowed skin, such as the shadow; calc_free would release the skin too.
void calc_destroy(calc_t* calc) {
  if (!calc) return;
  calc->skin = nullptr;  // another instance's
  calc_free(calc);
}

void calc_release_all_keys(calc_t* calc) {
  if (!calc) return;
  if (calc->sim) keys_clear_all(calc);
  calc->pc_key = -1;
}

// Only the 25c skin is strict: with a "25" definition it is refused, while a "25" skin accepts a
// "25c" definition.
bool calc_models_match(const char* skin_model, const char* definition_model) {
  if (!skin_model || strcmp(skin_model, "25c") != 0) return true;
  return definition_model && strcmp(definition_model, "25c") == 0;
}

// No reader or no card inserted is a success with a null copy; false means only that memory ran
// out. The caller owns the copy.
bool crc_take_card_copy(sim_t* sim, card_image_t** copy) {
  *copy = nullptr;
  chip_t* chip = sim_find_chip(sim, "CRC");
  uint64_t inserted = 0;
  if (!chip || !read_crc(sim, chip, "inserted", 0, &inserted) || !inserted) return true;
  card_image_t* card = card_image_new();
  if (!card) return false;
  // A register that cannot be read leaves the new card's own value in place.
  uint64_t v = 0;
  if (read_crc(sim, chip, "write_protect", 0, &v)) card->write_protect = (uint8_t)v;
  if (read_crc(sim, chip, "write_blocked", 0, &v)) card->blocked = (uint8_t)v;
  if (read_crc(sim, chip, "dirty", 0, &v)) card->dirty = (uint8_t)v;
  for (int i = 0; i < CARD_TRACK_WORDS; i++)
    if (read_crc(sim, chip, "word", i, &v)) card->words[i] = (uint32_t)v;
  *copy = card;
  return true;
}

// The card is handed over with the call: without a calculator it is freed here, otherwise the slot
// takes it.
void crc_card_changed(sim_t* sim, chip_t* chip, void* data, void* card) {
  calc_t* calc = (calc_t*)data;
  if (!calc) {
    free(card);
    return;
  }
  calc->card_slot.output_count++;
  calc->card_slot.card_copy = 0;
  calc->card_slot.moving = 0;
  // The card that left the reader is the slot's from now on; the snapshot
  // of the card that was in the reader is out of date.
  card_slot_take(&calc->card_slot, (card_image_t*)card);
  free(calc->card_copy);
  calc->card_copy = nullptr;
}
