/*
 * Routes a library program to the loader for its format. The calculator is first summed up in a
 * target, then the program's bytes are read, and the format picks the road: library_load_bytes for
 * what is not HP-75, else the file or listing loader once library_hp75_refused has raised no
 * objection. The preview builds its target the same way, so it judges the calculator as a load
 * does.
 */
#include "native/library/library_load.h"

#include <string>

#include "core/capricorn/hp75_machine.h"
#include "instance/calc.h"
#include "instance/calc_key_calc.h"
#include "instance/calc_variant.h"
#include "instance/hp41_card_reader.h"
#include "native/capabilities.h"
#include "native/capability_word.h"
#include "native/library/library_load_hp75.h"
#include "programs/library/library_roads.h"

namespace {

library_target_t target_of(calc_t* calc) {
  library_target_t target{};
  target.model = variant_listing_model(calc);
  // The HP-75 is known by its machine also where its skin names no model.
  if ((!target.model || !target.model[0]) && calc && calc->sim && capricorn_machine(calc->sim)) target.model = "75c";
  if (!target.model) target.model = "";
  target.keys = calc_key_calc(calc);
  target.hp41 = hp41_calc_of(calc);
  // calc and its sim are tested before the capabilities are asked for, so a null calculator gives
  // a target without a card reader.
  target.card_reader = calc && calc->sim && (calc_capabilities(calc) & CAP_CARD_MODULE) != 0;
  return target;
}

}  // namespace

uint32_t program_library_load_program(calc_t* calc, const program_library_t* library, int n, bool confirmation,
                                      listing_result_t* result) {
  if (!result) return 5;
  listing_result_clear(result);
  library_target_t target = target_of(calc);
  std::string bytes;
  char digest[65];
  // The read has to succeed before the lookup below, whose pointer is used without a null test.
  if (!library_program_read(library, n, &bytes, digest, result)) return result->status;
  const library_program_t* program = program_library_program(library, n);
  if (!program_format_is_hp75(program->format))
    return library_load_bytes(&target, library, n, bytes, digest, confirmation, result);
  if (library_hp75_refused(&target, program->format, result)) return result->status;
  if (program_format_is_hp75_file(program->format)) return library_load_hp75_file(calc, program, bytes, result);
  return library_type_hp75_listing(calc, program, bytes, result);
}

bool program_library_hp41_preview(calc_t* calc, const program_library_t* library, int n, char* out, size_t size) {
  library_target_t target = target_of(calc);
  return library_hp41_preview(&target, library, n, out, size);
}
