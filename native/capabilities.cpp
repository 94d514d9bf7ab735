/*
 * Collects facts about a live calculator from its bound chips, machine definition, skin model and
 * printer, and hands them to capability_word, which alone turns them into bits. Both functions
 * test for a missing calculator or simulator before reading through the pointer. The facts are
 * read afresh on each call, so no stored word can go stale when a chip or module changes.
 */
#include "native/capabilities.h"

#include "core/lp_board/panamatik.h"
#include "core/modules/plugged_module.h"
#include "hp75/hp75_video.h"
#include "instance/calc.h"
#include "instance/calc_skin.h"
#include "instance/machine_services.h"
#include "instance/paper_area.h"
#include "native/capability_word.h"
#include "peripherals/printer/printer_kind.h"
#include "peripherals/printer/printer_view.h"
#include "programs/keycode/listing_models.h"
#include "programs/library/program_library.h"

bool calc_has_beeper(calc_t* calc) {
  if (!calc || !calc->sim) return false;
  return calc->sim->platform == PLATFORM_COCONUT || calc_machine(calc)->beeper || panamatik_present(calc->sim);
}

uint32_t calc_capabilities(calc_t* calc) {
  capability_facts_t f = {};
  if (!calc || !calc->sim) return 0;
  f.open = true;
  f.platform = calc->sim->platform;
  f.model = calc_skin_model(calc);
  f.card_reader_chip = calc->card_reader_chip != nullptr;
  f.printer_chip = calc->printer_chip != nullptr;
  f.hpil_chip = calc->hpil_chip != nullptr;
  f.infrared_chip = calc->ir_chip != nullptr;
  f.hp75 = calc_machine(calc)->hp75_machine != nullptr;
  f.large_screen = hp75_has_large_screen(calc);
  printer_view_t view = calc_printer_view(calc);
  f.printer_mode = printer_mode(&view, -1) >= 0;
  f.paper = paper_has_printer(&view);
  f.paper_168 = paper_kind_is_41_style(&view);
  listing_model_info_t note;
  f.listings = f.model && listing_model_note(f.model, &note);
  f.program_library = program_library_supports(f.model);
  f.nut_ram_editor = f.platform == PLATFORM_COCONUT || f.platform == PLATFORM_VOYAGER;
  // Null asks for the first plugged module. The loop condition tests the fact that the body just
  // set, so the walk ends at the first card reader and a later module cannot overwrite the true.
  for (plugged_module_t* m = sim_get_next_module(calc->sim, nullptr); m && !f.card_module;
       m = sim_get_next_module(calc->sim, m))
    f.card_module = module_hardware(m) == MOD_HW_CARD_READER;
  return capability_word(&f);
}
