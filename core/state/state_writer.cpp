/*
 * Saves a simulator's state as one XML document: switches, card lines, chip registers, modules,
 * RAM and breakpoints under a single root. state_write opens a temporary file, runs document_write
 * over it and commits with the writer's ok flag as the verdict. The section writers share that
 * flag: a failed read clears it, which stops their loops and turns later output into no-ops.
 * chip_registers_write serves both the machine's own chips and those of each module.
 */
#include "core/state/state_writer.h"

#include <cstdlib>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/lp_board/panamatik.h"
#include "core/modules/plugged_module.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"
#include "core/state/state_modules.h"
#include "core/state/state_text_writer.h"
#include "core/util/save_temp.h"
#include "core/util/text_encoding.h"

// Register reads go through this replaceable pointer, which is shared by all saves; passing null
// to the setter restores sim_read_register.
static state_register_read_fn register_read = sim_read_register;

void state_writer_set_register_read(state_register_read_fn read) { register_read = read ? read : sim_read_register; }

// Writes the chips whose owner equals module; null selects those that belong to no module. Each
// chip is therefore written in one place, either under the root or inside its module's element.
void chip_registers_write(text_writer_t* w, sim_t* sim, plugged_module_t* module) {
  for (chip_t* chip = sim_get_next_chip(sim, nullptr); chip && w->ok; chip = sim_get_next_chip(sim, chip)) {
    if (chip_get_module(chip) != module) continue;
    const chip_descriptor_t* d = sim_get_chip_descriptor(sim, chip);
    // Returning with elements still open is harmless here, because the cleared flag already
    // condemns the document.
    if (!d || !d->name) {
      w->ok = false;
      return;
    }
    bool lp = d->kind == CHIP_KIND_PANAMATIK_LP;
    element_start(w, "chip");
    attr_write_escaped(w, "name", d->name);
    element_start(w, "registers");
    int count = sim_get_register_count(sim, chip);
    for (int r = 0; r < count && w->ok; r++) {
      const register_descriptor_t* rd = sim_get_register_info(sim, chip, r);
      if (!rd) {
        w->ok = false;
        return;
      }
      for (int e = 0; e < rd->element_count && w->ok; e++) {
        uint64_t value = 0;
        if (!register_read(sim, chip, r, e, &value)) {
          w->ok = false;
          return;
        }
        // For this chip kind, registers that panamatik_register_equals reports as matching are
        // left out. The test comes before element_start so that no empty reg element appears.
        if (lp && panamatik_register_equals(sim, chip, r, e, value)) continue;
        element_start(w, "reg");
        attr_write_escaped(w, "name", rd->name);
        // The index is written only for registers with several elements, and in hex: element 10
        // gets index a.
        if (rd->element_count > 1) attr_write_hex(w, "index", (uint64_t)e);
        attr_write_hex(w, "data", value);
        element_end(w);
      }
    }
    element_end(w);
    element_end(w);
  }
}

// The module's RAM pages, one memory element each with every word.
static void module_pages_write(text_writer_t* w, sim_t* sim, plugged_module_t* m) {
  const state_module_ops_t* ops = state_module_ops();
  int words = sim_get_rom_page_size(sim);
  if (!ops || words <= 0) {
    w->ok = false;
    return;
  }
  for (int index = 0; index < STATE_MODULE_PAGES && w->ok; index++) {
    int slot = 0, page = 0;
    bool ram = false, write_enable = false;
    // Pages without info and pages that are not RAM are skipped without failing the save.
    if (!ops->page_info(sim, m, index, &slot, &page, &ram, &write_enable) || !ram) continue;
    // Addresses run on across pages: if a page held 4096 words, page 8 would start at hex 8000 and
    // its word 5 would be at 8005.
    uint32_t base = (uint32_t)page * (uint32_t)words;
    element_start(w, "memory");
    attr_write(w, "as", "rom");
    attr_write_u(w, "bank", (uint32_t)slot);
    attr_write_hex(w, "addr", base);
    attr_write_u(w, "write_enable", write_enable ? 1 : 0);
    attr_write_u(w, "source_page", (uint32_t)index);
    for (int i = 0; i < words && w->ok; i++) {
      uint16_t word = 0;
      if (!ops->page_read(sim, m, index, i, &word)) w->ok = false;
      else loc_write(w, true, (uint32_t)slot, base + (uint32_t)i, word);
    }
    element_end(w);
  }
}

static void modules_write(text_writer_t* w, sim_t* sim) {
  for (plugged_module_t* m = sim_get_next_module(sim, nullptr); m && w->ok; m = sim_get_next_module(sim, m)) {
    element_start(w, "module");
    attr_write_u(w, "port", (uint32_t)m->port);
    // The name is converted because attr_write_escaped refuses text that is not valid UTF-8; a
    // lone Latin-1 byte E9 would fail the save. If the allocation fails, ok is cleared first, so
    // the null name is not examined.
    char* name = latin1_to_utf8_alloc(m->name ? m->name : "");
    if (!name) w->ok = false;
    attr_write_escaped(w, "name", name);
    free(name);
    attr_write_escaped(w, "sha256", module_digest(m));
    attr_write_escaped(w, "path", module_path(m) ? module_path(m) : "");
    if (module_hardware(m) == MODULE_HARDWARE_BANKED) attr_write_u(w, "rambox_bank", (uint32_t)module_bank_setting(m));
    // The module's attributes must all be written before this call, since its first child element
    // closes the start tag.
    chip_registers_write(w, sim, m);
    module_pages_write(w, sim, m);
    element_end(w);
  }
}

static void ram_write(text_writer_t* w, sim_t* sim) {
  element_start(w, "memory");
  attr_write(w, "as", "ram");
  int max = sim_get_max_ram(sim);
  for (int a = 0; a < max && w->ok; a++) {
    uint64_t value = 0;
    // An address that cannot be read is simply left out, unlike a register, where a failed read
    // ends the save.
    if (sim_read_unchecked_ram(sim, a, &value)) loc_write(w, false, 0, (uint32_t)a, value);
  }
  element_end(w);
}

static void breakpoints_write(text_writer_t* w, sim_t* sim) {
  int count = sim_breakpoint_count(sim);
  bool enabled = sim_breakpoints_enabled(sim);
  // No element is written for the plain case of no breakpoints with breakpoints enabled. With none
  // set but the global switch off, the element is still needed to record enabled as 0.
  if (!w->ok || (count == 0 && enabled)) return;
  element_start(w, "breakpoints");
  attr_write_u(w, "enabled", enabled ? 1 : 0);
  for (int i = 0; i < count && w->ok; i++) {
    uint32_t address = 0;
    int32_t bank = 0;
    bool on = false;
    if (!sim_breakpoint_get(sim, i, &address, &bank, &on)) {
      w->ok = false;
      break;
    }
    char bank_text[16];
    // The bank is signed, so it is formatted here; attr_write_u would turn -1 into 4294967295.
    snprintf(bank_text, sizeof bank_text, "%d", (int)bank);
    element_start(w, "bp");
    attr_write_hex(w, "addr", address);
    attr_write(w, "bank", bank_text);
    attr_write_u(w, "enabled", on ? 1 : 0);
    element_end(w);
  }
  element_end(w);
}

// Copies a ready-made line into the document without escaping or validation, so the caller must
// supply well-formed XML. The fixed two spaces match a child of the root.
static void card_line_write(text_writer_t* w, const char* line) {
  if (!line) {
    w->ok = false;
    return;
  }
  text_writer_write(w, "  ", 2);
  text_writer_puts(w, line);
  text_writer_write(w, "\n", 1);
}

static void document_write(text_writer_t* w, sim_t* sim, const state_write_extras_t* extras) {
  text_writer_puts(w, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  element_start(w, "state");
  attr_write(w, "version", "1.0");
  const char* vcd = sim_get_definition_path(sim);
  attr_write_escaped(w, "vcd", vcd ? vcd : "");
  const state_module_ops_t* ops = state_module_ops();
  int xmem = ops ? ops->xmem_count(sim) : 0;
  if (xmem > 0) attr_write_u(w, "hp41_xmem", (uint32_t)xmem);
  int32_t platform = sim->platform;
  if (platform == PLATFORM_COCONUT) attr_write(w, "hp41_ram", "port");
  if (extras && (platform == PLATFORM_COCONUT || platform == PLATFORM_KANGAROO)) {
    if (extras->overlay_name) attr_write_escaped(w, "overlay", extras->overlay_name);
    if (extras->overlay_text) attr_write_escaped(w, "overlay_text", extras->overlay_text);
  }
  // Starting this element closes the root's start tag, so the root attributes have to come
  // earlier. It also lets the raw card lines follow, as they bypass close_start_tag and would
  // otherwise land inside the tag.
  element_start(w, "ui");
  for (int n = 0; n < SIM_SWITCHES && w->ok; n++) {
    uint8_t position = 0;
    sim_get_switch(sim, n, &position);
    element_start(w, "switch");
    attr_write_hex(w, "number", (uint64_t)n);
    attr_write_hex(w, "position", position);
    element_end(w);
  }
  element_end(w);
  if (extras && w->ok) {
    if (extras->card_inserted) card_line_write(w, extras->card_inserted);
    if (extras->card_shown) card_line_write(w, extras->card_shown);
  }
  chip_registers_write(w, sim, nullptr);
  modules_write(w, sim);
  ram_write(w, sim);
  breakpoints_write(w, sim);
  element_end(w);
  // Catches an unbalanced element_start and element_end, which would leave the document malformed
  // even though every write succeeded.
  if (w->depth != 0) w->ok = false;
}

bool state_write(sim_t* sim, const char* path, const state_write_extras_t* extras) {
  if (!sim || !path || !*path) return false;
  // Once this event is sent, both ways out send EVENT_SAVE_COMPLETED, including a failed open. Bad
  // arguments return earlier and send neither event.
  sim_event(sim, nullptr, EVENT_SAVE_STARTING, 0, 0, nullptr);
  save_temp_t temp;
  if (!save_temp_open(&temp, path)) {
    sim_event(sim, nullptr, EVENT_SAVE_COMPLETED, 0, 0, nullptr);
    return false;
  }
  text_writer_t w;
  text_writer_open(&w, temp.stream, STATE_FILE_MAX);
  document_write(&w, sim, extras);
  // The commit runs even after a writing error, with w.ok telling it the outcome, and its own
  // result decides what the caller sees. The completed event waits until it has returned.
  bool ok = save_temp_commit(&temp, path, w.ok);
  sim_event(sim, nullptr, EVENT_SAVE_COMPLETED, 0, 0, nullptr);
  return ok;
}

bool state_write_plain(sim_t* sim, const char* path) { return state_write(sim, path, nullptr); }
