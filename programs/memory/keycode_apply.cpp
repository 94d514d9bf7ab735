// Reading a key-code program back from the calculator and keying one in with
// a recovery snapshot.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "programs/keycode/listing_models.h"
#include "programs/keycode/listing_text.h"
#include "programs/keycode/step_text.h"
#include "programs/keyrun/listing_load.h"
#include "programs/keyrun/program_read_back.h"
#include "programs/memory/keycode_program.h"
#include "programs/memory/program_calc.h"
#include "core/util/platform_file.h"

namespace {

// One read-back line "NNN codes...": false when it breaks the rules.
bool parse_read_line(const char* model, const char* line, int expected, keycode_step_t* step, bool* stop) {
  // The number must be the one the caller expects next, so a gap or a repeated line ends the
  // reading instead of shifting later steps. A line holding only its number passes this test with
  // an empty rest and is refused below for having no codes.
  int number = 0;
  char rest[64] = "";
  if (sscanf(line, "%d %63[^\r\n]", &number, rest) < 1 || number != expected) return false;
  memset(step, 0, sizeof *step);
  step->number = number;
  for (char* tok = strtok(rest, " ,"); tok; tok = strtok(nullptr, " ,")) {
    // A longer token is passed over whole, not cut short into a different code.
    if (strlen(tok) > 7) continue;
    // A lone u sets the user flag and ends the line: "012 44 11 u" gives the codes 44 and 11 with
    // user set.
    if (strcmp(tok, "u") == 0) {
      step->user = true;
      break;
    }
    // Tested before storing, so a surplus code ends the whole reading and is not written past the
    // array.
    if (step->code_count == KEYCODE_STEP_CODES) {
      *stop = true;
      return false;
    }
    snprintf(step->codes[step->code_count++], KEYCODE_CODE_MAX, "%s", tok);
  }
  if (step->code_count == 0) return false;
  // The step was zeroed above, so its text stays empty when no words can be made from the codes.
  char text[KEYCODE_TEXT_MAX];
  if (listing_step_text(model, step, text, sizeof text)) snprintf(step->text, sizeof step->text, "%s", text);
  return true;
}

}  // namespace

// Returns 0 or more steps with status 0, or -1 with the reason in result. The program is cleared
// before the calculator is checked, so those failures leave it with no steps.
int keycode_program_read(const program_calc_t* calc, keycode_program_t* program, listing_result_t* result) {
  if (!program || !result) return -1;
  listing_result_clear(result);
  const char* model = calc ? key_calc_listing_model(&calc->keys) : nullptr;
  memset(program, 0, sizeof *program);
  snprintf(program->model, sizeof program->model, "%s", model ? model : "");
  // The comma operator fills in the result and then yields the value to return.
  if (!calc || !calc->keys.sim || !model) return listing_result_set(result, 1, "No calculator is loaded."), -1;
  listing_model_info_t info{};
  if (!listing_model_info(model, &info) || !info.supported)
    return listing_result_set(result, 1,
                              "This model keeps its programs in cards or modules; the Program Memory window does "
                              "not apply to it."),
           -1;
  if (!key_calc_running(&calc->keys))
    return listing_result_set(result, 3, "Resume the calculator before reading program memory."), -1;
  std::unique_ptr<char[]> text(new (std::nothrow) char[24576]);
  if (!text) return listing_result_set(result, 6, "Out of memory."), -1;
  text[0] = 0;
  // Asks for one step beyond the limit: an answer of 513 shows a program that is too long, while
  // 512 is one that just fits.
  int read = program_read_back_shadow(&calc->keys, KEYCODE_PROGRAM_STEPS + 1, text.get(), 24576);
  if (read > KEYCODE_PROGRAM_STEPS)
    return listing_result_set(result, 4, "Program memory exceeds the editor's %d-step limit.", KEYCODE_PROGRAM_STEPS),
           -1;
  if (read < 0)
    return listing_result_set(result, 6,
                              "Could not read the program display (the calculator paused, or PRGM step 0 was "
                              "unreachable)."),
           -1;
  bool stop = false;
  // Lines are split in place by overwriting each newline with a zero. step_count is both the index
  // being filled and the number last accepted, and it rises only after a line parses, so a
  // rejected line stays outside the count.
  for (char* line = text.get(); line && *line && !stop && program->step_count < KEYCODE_PROGRAM_STEPS;) {
    char* eol = strchr(line, '\n');
    if (eol) *eol = 0;
    if (!parse_read_line(model, line, program->step_count + 1, &program->steps[program->step_count], &stop)) break;
    program->step_count++;
    line = eol ? eol + 1 : nullptr;
  }
  listing_result_set(result, 0, "%d steps.", program->step_count);
  return program->step_count;
}

// Works in a fixed order: check the calculator and the program, build the listing, save the
// snapshot, key in, then either delete the snapshot or load it back. The returned status is 0 only
// when the load succeeded.
uint32_t keycode_program_apply(const program_calc_t* calc, const keycode_program_t* program,
                               const char* recovery_path, listing_result_t* result, bool* restore_failed) {
  if (restore_failed) *restore_failed = false;
  if (!result) return 1;
  listing_result_clear(result);
  // Set in advance, so that the combined test below can return without choosing a message.
  listing_result_set(result, 1, "No calculator is loaded.");
  if (!calc || !calc->keys.sim || !program) return 1;
  const char* model = key_calc_listing_model(&calc->keys);
  listing_model_info_t info{};
  if (!model || !listing_model_info(model, &info) || !info.supported)
    return listing_result_set(result, 1, "This model keeps its programs in cards or modules."), 1;
  if (!key_calc_running(&calc->keys))
    return listing_result_set(result, 3, "Resume the calculator before applying program memory."), 3;
  // A capacity of 0 means no fixed limit, so the step count is then not compared.
  if (info.capacity != 0 && info.capacity < program->step_count)
    return listing_result_set(result, 4, "The program has %d steps; this model holds %d.", program->step_count,
                              info.capacity),
           4;
  auto listing = std::unique_ptr<program_listing_t>(new (std::nothrow) program_listing_t());
  if (!listing) return listing_result_set(result, 5, "Out of memory."), 5;
  snprintf(listing->model, sizeof listing->model, "%s", model);
  for (int i = 0; i < program->step_count; i++) {
    const keycode_step_t* s = &program->steps[i];
    listing_step_t* ls = &listing->steps[i];
    ls->line = ls->number = i + 1;
    ls->user = s->user;
    // The steps are checked while the listing is built, before the snapshot and the load, so a
    // malformed step fails with the calculator untouched.
    if (s->code_count < 1 || s->code_count > LISTING_MAX_CODES)
      return listing_result_set(result, 5, "Step %d has %d key codes.", i + 1, s->code_count), 5;
    for (int c = 0; c < s->code_count; c++) {
      size_t len = strnlen(s->codes[c], KEYCODE_CODE_MAX);
      // The copy writes at most 3 characters and a closing zero, so "-12" passes and "-123" is
      // refused rather than shortened into another code.
      if (len > 3) return listing_result_set(result, 5, "Step %d has an unknown key code.", i + 1), 5;
      memcpy(ls->codes[c], s->codes[c], len);
      ls->codes[c][len] = 0;
    }
    ls->code_count = s->code_count;
    snprintf(ls->text, sizeof ls->text, "%.63s", s->text);
  }
  listing->step_count = program->step_count;
  // An empty path or a missing save function counts as a failed save. Nothing is keyed in unless
  // there is a state to go back to.
  bool saved = recovery_path && recovery_path[0] && calc->ops && calc->ops->state_save &&
               calc->ops->state_save(calc->owner, recovery_path);
  if (!saved) return listing_result_set(result, 8, "Could not save a recovery snapshot. The program was not changed."), 8;
  load_options_t options{};
  options.clear_first = 1;
  auto load = std::unique_ptr<listing_result_t>(new (std::nothrow) listing_result_t());
  if (!load) return listing_result_set(result, 5, "Out of memory."), 5;
  uint32_t status = load_listing(&calc->keys, listing.get(), &options, load.get());
  // Kept apart from result, because the restore message is formatted into result and must not read
  // from the buffer it overwrites.
  std::string message = load->message;
  *result = *load;
  if (status == 0) {
    listing_result_set(result, 0, "Loaded and verified %d steps.", load->steps_confirmed);
    platform_file_remove(recovery_path);
    return 0;
  }
  // The load's status is returned even when the restore works, so the caller still learns that the
  // program was not applied.
  bool restored = calc->ops->state_load && calc->ops->state_load(calc->owner, recovery_path);
  if (restored) {
    platform_file_remove(recovery_path);
    listing_result_set(result, status, "%s The previous program was restored.", message.c_str());
  } else {
    // The snapshot file is left in place here because it still holds the earlier state, and the
    // message tells the user where it is.
    if (restore_failed) *restore_failed = true;
    listing_result_set(result, status, "Could not restore the previous program. Recovery snapshot: %s", recovery_path);
  }
  return status;
}
