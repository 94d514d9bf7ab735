// The key-code listing road of the program library: an HP-41 target takes
// the HP-41 translation, a model of the listing's own key-programming group
// keys it in unchanged, any other model goes through a verified
// instruction map or the dictionary translation first.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "programs/keycode/keycode_desc.h"
#include "programs/keycode/listing_models.h"
#include "programs/keyrun/listing_load.h"
#include "programs/keyrun/model_programs.h"
#include "programs/library/library_map_translate.h"
#include "programs/library/library_roads.h"
#include "programs/translate/hp41_load_translated.h"
#include "programs/translate/keycode_translate.h"

namespace {

// The most characters of the dictionary translator's own message that are quoted after "Cannot
// translate".
enum { DICTIONARY_MESSAGE_MAX = 160 };

const char* const out_of_memory = "Out of memory translating the listing.";

// Upper-case model names for messages only; the model comparisons and map searches use the names
// as given.
struct model_names_t {
  char source[32];
  char target[32];
};

model_names_t names_of(const char* source, const char* target) {
  model_names_t names;
  model_word_upper(source, names.source);
  model_word_upper(target, names.target);
  return names;
}

// Sets status 5 and returns it, so a caller can refuse in one return statement. The text goes
// through "%s" because a parser error may itself contain a percent sign.
uint32_t refuse(listing_result_t* result, const char* text) {
  listing_result_set(result, 5, "%s", text);
  return 5;
}

// Returns false in every case, so the preview can leave its message and fail in one statement.
bool say(char* out, size_t size, const char* text) {
  snprintf(out, size, "%s", text);
  return false;
}

// Translates into a separate buffer and appends to HP-41 memory only once that has succeeded.
// Failures leave their status and message in result, and the display is repainted only after the
// append.
uint32_t load_on_hp41(const library_target_t* target, const program_listing_t* listing, const char* digest,
                      listing_result_t* result) {
  std::unique_ptr<hp41_translated_t> code(new (std::nothrow) hp41_translated_t{});
  if (!code) return refuse(result, out_of_memory);
  hp41_translate_target_t to = {&target->hp41, target->card_reader};
  if (!hp41_load_translated(&to, listing, digest, code.get(), result)) return result->status;
  if (!hp41_append_raw(&target->hp41, code->code, (size_t)code->length, true)) {
    listing_result_set(result, 5, "The translated program could not be added to HP-41 memory.");
    return result->status;
  }
  result->steps_keyed = listing->step_count;
  key_calc_repaint(&target->keys);
  // The card reader takes precedence over the printer when the translation reports both.
  const char* road = code->card_reader ? "Translated with the 82104A."
                     : code->printer   ? "Translated PRTX to PRX."
                                       : "Loaded into HP-41 program memory.";
  listing_result_set(result, 0, "%s Run with XEQ \"%s\".", road, code->name);
  return 0;
}

// The dictionary translation of the listing in place; false with the
// result's status and message.
bool dictionary_translate(program_listing_t* listing, const char* target, bool confirmation,
                          listing_result_t* result) {
  // The translator gets a result of its own, so the reason left by an earlier map attempt survives
  // in the caller's result until it is decided which of the two to report.
  std::unique_ptr<listing_result_t> own(new (std::nothrow) listing_result_t);
  if (!own) {
    refuse(result, out_of_memory);
    return false;
  }
  listing_result_clear(own.get());
  model_names_t names = names_of(listing->model, target);
  // An earlier failing step, or the demand to clear memory for the exit, is kept in place of the
  // dictionary's message. The sentence is matched literally, so rewording it where it is produced
  // changes this choice.
  bool keep = result->failing_step >= 0 || strstr(result->message, " program memory to use the translated program's exit.");
  if (!translate_listing_to(listing, target, own.get())) {
    // A failure reported without a status becomes 5; the caller returns this status, and 0 would
    // read as a successful load.
    result->status = own->status ? own->status : 5;
    if (!keep) {
      snprintf(result->message, sizeof result->message, "Cannot translate HP-%s to HP-%s. %.*s", names.source,
               names.target, (int)DICTIONARY_MESSAGE_MAX, own->message);
      result->failing_step = own->failing_step;
    }
    return false;
  }
  result->added_labels = own->added_labels;
  // Added labels could meet those of programs already in memory, so without confirmation the load
  // stops with status 2. With it, library_load_listing clears the memory first.
  if (own->added_labels && !confirmation) {
    listing_result_set(result, 2, "Clear HP-%s program memory first to use the translated program's labels and return.",
                       names.target);
    return false;
  }
  return true;
}

}  // namespace

uint32_t library_load_listing(const library_target_t* target, const std::string& text, const char* digest,
                              bool confirmation, listing_result_t* result) {
  std::unique_ptr<program_listing_t> listing(new (std::nothrow) program_listing_t{});
  if (!listing) return refuse(result, "Out of memory reading the listing.");
  char error[LISTING_RESULT_MESSAGE] = "";
  if (!parse_listing_text(text.c_str(), listing.get(), error, sizeof error)) return refuse(result, error);
  const char* to = target->model ? target->model : "";
  // Decided before any group comparison or map search. Confirmation plays no part on this road,
  // since the program is appended to what the HP-41 holds.
  if (model_is_hp41(to)) return load_on_hp41(target, listing.get(), digest, result);

  bool translated = false, by_map = false;
  // Taken before translation replaces the listing; the final message needs it to tell source steps
  // from added ones.
  int source_steps = listing->step_count;
  model_names_t names = names_of(listing->model, to);
  // An HP-65 listing takes the translation road whatever the target; others do so only when the
  // target is outside the listing's key-programming group.
  if (model_is_hp65(listing->model) || !keycode_model_matches(to, listing->model)) {
    translated = true;
    // Set before the attempts so that the map's reason for failing can be appended to it, and so
    // that dictionary_translate can judge what is already there.
    listing_result_set(result, 0, "Cannot translate HP-%s to HP-%s.", names.source, names.target);
    bool reverse = false;
    const instruction_map_t* map = instruction_map_find(listing->model, to, &reverse);
    if (!map) {
      map_message_append(result, " No verified instruction map for this model pair.");
    } else {
      // The map writes into a copy that replaces the listing only on success. After a failed map
      // attempt the dictionary therefore still starts from the original steps.
      std::unique_ptr<program_listing_t> copy(new (std::nothrow) program_listing_t{});
      if (!copy) return refuse(result, out_of_memory);
      by_map = map_translate_listing(map, reverse, listing.get(), to, confirmation, copy.get(), result);
      if (by_map) *listing = *copy;
    }
    if (!by_map && !dictionary_translate(listing.get(), to, confirmation, result)) return result->status;
  }

  // Tested after translation, so a listing from another model arrives here already in HP-65 form.
  // Loading replaces the program memory, hence status 6 and no key pressed until the user
  // confirms.
  if (model_is_hp65(to)) {
    if (!confirmation) {
      listing_result_set(result, 6, "Confirm replacement of the HP-65 program memory.");
      return result->status;
    }
    uint32_t status = hp65_load_listing(&target->keys, listing.get(), result);
    if (status == 0)
      listing_result_set(result, 0, "Loaded and verified %d stored steps on the HP-65.", result->steps_confirmed);
    return status;
  }
  load_options_t options{};
  // The same confirmation that lets added labels through also clears the program memory before
  // keying.
  options.clear_first = confirmation;
  options.save_memory = 1;
  uint32_t status = load_listing(&target->keys, listing.get(), &options, result);
  // Failures, and listings keyed in unchanged, keep the message load_listing left.
  if (status != 0 || !translated) return status;
  // Steps beyond the source count come from the map's exit and padding: 40 source steps with 49
  // confirmed are reported as 40 and 9.
  if (by_map && source_steps < result->steps_confirmed)
    listing_result_set(result, 0,
                       "Translated HP-%s to HP-%s. Verified %d source steps and %d exit and padding steps (%u keys).",
                       names.source, names.target, source_steps, result->steps_confirmed - source_steps,
                       result->keys_pressed);
  else
    listing_result_set(result, 0,
                       "Translated HP-%s to HP-%s. Loaded and verified %d stored steps (%u keys). Program behavior "
                       "may differ.",
                       names.source, names.target, result->steps_confirmed, result->keys_pressed);
  return 0;
}

// Runs the same parse and translation as a real HP-41 load but stops before the append, so program
// memory gains nothing. On return out holds either the summary or the reason for failure, unless
// it was null or of size 0.
bool library_hp41_preview(const library_target_t* target, const program_library_t* library, int n, char* out,
                          size_t size) {
  if (!out || size == 0) return false;
  out[0] = 0;
  const library_program_t* program = program_library_program(library, n);
  char path[LIBRARY_PATH_MAX];
  if (!program || strcmp(program->format, "listing") != 0 || !model_is_hp41(target->model) ||
      !program_library_path(library, n, path, sizeof path)) {
    return say(out, size, "The program library's listing could not be read.");
  }
  std::unique_ptr<listing_result_t> result(new (std::nothrow) listing_result_t);
  if (!result) return say(out, size, "Could not allocate memory to read the listing.");
  listing_result_clear(result.get());
  std::string bytes;
  char digest[65];
  if (!library_program_read(library, n, &bytes, digest, result.get()))
    return say(out, size, result->message);
  std::unique_ptr<program_listing_t> listing(new (std::nothrow) program_listing_t{});
  std::unique_ptr<hp41_translated_t> code(new (std::nothrow) hp41_translated_t{});
  if (!listing || !code) return say(out, size, "Could not allocate memory to read the listing.");
  // The parser writes its error straight into out, so no further message is set here.
  if (!parse_listing_text(bytes.c_str(), listing.get(), out, size)) return false;
  hp41_translate_target_t to = {&target->hp41, target->card_reader};
  if (!hp41_load_translated(&to, listing.get(), digest, code.get(), result.get()))
    return say(out, size, result->message);
  // The translation's notes follow on a line of their own, after the byte count, the name to run
  // and the smallest SIZE.
  snprintf(out, size, "Append %zu bytes to program memory. Run with XEQ \"%s\". Minimum SIZE %03d.\n%s",
           (size_t)code->length, code->name, code->registers_needed, code->notes);
  return true;
}
