/*
 * Picks the model-specific code for listing, exporting and loading the running calculator's
 * programs. The kind is derived from the model string by listing_program_model, and the other
 * dispatching functions switch on it, so a new kind needs a case in each. Models without a kind
 * end in the default cases, where program_text alone still gives a text, taken from the record its
 * caller passes. Texts go out as heap strings owned by the caller; a write goes back through a
 * parser, a callback or HP-41 bytes.
 */
#include "programs/memory/program_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "programs/hp41/hp41_listing.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/hp65/hp65_program.h"
#include "programs/keycode/hp65_listing.h"
#include "programs/keycode/listing_models.h"
#include "programs/keyrun/listing_load.h"
#include "programs/keyrun/model_programs.h"
#include "programs/keyrun/program_read_back.h"
#include "programs/memory/keycode_program.h"
#include "programs/memory/program_calc.h"

namespace {

// Null both without a calculator and without a simulator, so callers test one result instead of
// two pointers.
const char* calc_model(const program_calc_t* calc) {
  return calc && calc->keys.sim ? key_calc_model(&calc->keys) : nullptr;
}

// Its result is the constant false, so a failing path can report and leave in one statement.
// Without a buffer the text is dropped; a long text is cut to fit.
bool say(char* message, size_t size, const char* text) {
  if (message && size) snprintf(message, size, "%s", text);
  return false;
}

}  // namespace

// The HP-41 test compares two characters, so "41cx" matches; the other two need the whole string.
// A key-code model such as "25" gives PROGRAM_KIND_NONE as well.
int listing_program_model(const program_calc_t* calc) {
  const char* model = calc_model(calc);
  if (!model) return PROGRAM_KIND_NONE;
  if (strncmp(model, "41", 2) == 0) return PROGRAM_KIND_HP41;
  if (strcmp(model, "95c") == 0) return PROGRAM_KIND_HP95C;
  if (strcmp(model, "65") == 0) return PROGRAM_KIND_HP65;
  return PROGRAM_KIND_NONE;
}

size_t listing_program_list(const program_calc_t* calc, program_entry_t* entries, size_t capacity) {
  if (!entries) return 0;
  // Clears up to capacity, so entries behind the returned count are in their default state.
  for (size_t i = 0; i < capacity; i++) entries[i] = program_entry_t{};
  switch (listing_program_model(calc)) {
    case PROGRAM_KIND_HP95C: {
      // The count is what was written: a capacity of 2 gives "A" and "B" and returns 2.
      size_t n = capacity < 4 ? capacity : 4;
      for (size_t i = 0; i < n; i++) snprintf(entries[i].name, sizeof entries[i].name, "%c", (char)('A' + i));
      return n;
    }
    case PROGRAM_KIND_HP65:
      if (capacity == 0) return 0;
      snprintf(entries[0].name, sizeof entries[0].name, "All steps");
      return 1;
    case PROGRAM_KIND_HP41:
      return hp41_list_programs(&calc->hp41, entries, capacity);
    default:
      return 0;
  }
}

char* listing_text(const program_calc_t* calc, size_t n) {
  switch (listing_program_model(calc)) {
    case PROGRAM_KIND_HP95C: {
      // n is unsigned, so the upper bound is enough: 0 to 3 become 'A' to 'D'.
      if (n > 3) return nullptr;
      size_t size = 24 * 512 + 1;
      char* out = (char*)malloc(size);
      if (!out) return nullptr;
      if (hp95c_slot_listing(&calc->keys, (char)('A' + n), out, size) < 0) {
        free(out);
        return nullptr;
      }
      return out;
    }
    case PROGRAM_KIND_HP65:
      return n == 0 ? hp65_program_listing(calc->keys.sim) : nullptr;
    case PROGRAM_KIND_HP41: {
      auto listing = std::unique_ptr<hp41_listing_t>(new (std::nothrow) hp41_listing_t());
      if (!listing || hp41_program_listing(&calc->hp41, n, listing.get()) < 0) return nullptr;
      // Allows 112 bytes a line and the terminator, so 10 lines get 1121 bytes. Without lines the
      // result is an empty string, not null.
      size_t size = (size_t)listing->line_count * 112 + 1;
      char* out = (char*)malloc(size);
      if (!out) return nullptr;
      size_t used = 0;
      out[0] = 0;
      for (uint32_t i = 0; i < listing->line_count; i++) {
        int w = snprintf(out + used, size - used, "%u  %s\n", listing->lines[i].number, listing->lines[i].text);
        if (w < 0 || (size_t)w >= size - used) break;
        // used leaves out the terminator, so the next line is written over it.
        used += (size_t)w;
      }
      return out;
    }
    default:
      return nullptr;
  }
}

char* listing_voyager_text(const program_calc_t* calc, int n) {
  if (!calc || n <= 0) return nullptr;
  // n was checked to be positive above, which the cast to size_t relies on.
  size_t size = (size_t)n * 64 + 1;
  char* out = (char*)malloc(size);
  if (!out) return nullptr;
  out[0] = 0;
  if (program_read_back_shadow(&calc->keys, n, out, size) < 0) {
    free(out);
    return nullptr;
  }
  return out;
}

char* program_text(const program_calc_t* calc, size_t n, const keycode_program_t* program) {
  switch (listing_program_model(calc)) {
    case PROGRAM_KIND_HP95C: {
      char* slot = listing_text(calc, n);
      if (!slot) return nullptr;
      // The model line takes 11 characters and the terminator one, which fits in the 16 added.
      size_t size = strlen(slot) + 16;
      char* out = (char*)malloc(size);
      if (out) snprintf(out, size, "model: 95c\n%s", slot);
      free(slot);
      return out;
    }
    case PROGRAM_KIND_HP65:
      return hp65_program_text(calc->keys.sim);
    case PROGRAM_KIND_HP41:
      return hp41_program_export_text(&calc->hp41, n);
    default: {
      const char* model = calc_model(calc);
      // The record must match the listing model, which is asked for separately from the model that
      // decides the kind.
      if (!program || !model || strcmp(program->model, key_calc_listing_model(&calc->keys)) != 0) return nullptr;
      size_t size = (size_t)program->step_count * 160 + 64;
      char* out = (char*)malloc(size);
      if (out) keycode_program_text(program, out, size);
      return out;
    }
  }
}

bool hp95c_load_slot(const program_calc_t* calc, int slot, const char* text, bool add_slot, char* message,
                     size_t size) {
  if (!calc || slot < 0 || slot > 3) return say(message, size, "No program selected.");
  auto listing = std::unique_ptr<program_listing_t>(new (std::nothrow) program_listing_t());
  auto result = std::unique_ptr<listing_result_t>(new (std::nothrow) listing_result_t());
  if (!listing || !result) return say(message, size, "Out of memory.");
  if (!parse_listing_text_empty_ok(text, listing.get(), message, size)) return false;
  if (strcmp(listing->model, "95c") != 0) return say(message, size, "Expected an HP-95C listing.");
  char letter = (char)('A' + slot);
  // Steps that already name a slot keep it; the others go to the requested one.
  for (int i = 0; i < listing->step_count; i++)
    if (!listing->steps[i].letter) listing->steps[i].letter = letter;
  load_options_t options{};
  options.clear_first = 1;
  options.save_memory = 1;
  options.slot = letter;
  options.add_slot = add_slot ? 1 : 0;
  uint32_t status = load_listing(&calc->keys, listing.get(), &options, result.get());
  // The message is copied on success too, so the false that say returns is ignored and the status
  // decides.
  say(message, size, result->message);
  return status == 0;
}

bool program_write_text(const program_calc_t* calc, size_t n, const char* text, char* message, size_t size) {
  switch (listing_program_model(calc)) {
    case PROGRAM_KIND_HP95C:
      // The slot range is checked by the callee: n = 4 ends there with "No program selected."
      return hp95c_load_slot(calc, (int)n, text, false, message, size);
    case PROGRAM_KIND_HP65:
      // A kind other than none implies a calculator, so only the callback needs a test.
      if (!calc->ops || !calc->ops->hp65_load) return say(message, size, "Could not apply this program.");
      return calc->ops->hp65_load(calc->owner, text, message, size);
    case PROGRAM_KIND_HP41: {
      std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[HP41_MAX_CODE]);
      if (!bytes) return say(message, size, "Out of memory.");
      // The text is assembled completely before memory is touched; a length of 0 leaves the old
      // program in place.
      size_t length = hp41_read_listing(text, bytes.get(), HP41_MAX_CODE, message, size);
      if (length == 0) return false;
      return hp41_replace_selected_program(&calc->hp41, n, bytes.get(), length, message, size);
    }
    default:
      return say(message, size, "No program selected.");
  }
}
