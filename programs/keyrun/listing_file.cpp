/*
 * Feeds listing text to parse_listing through thin wrappers that fix its last two arguments, with
 * a loader that reads a whole file and hands it to the wrapper that passes false and no default
 * model.
 */
#include <cstdlib>

#include "core/util/file_read.h"
#include "programs/keyrun/listing_load.h"

bool parse_listing_text(const char* text, program_listing_t* listing, char* error, size_t size) {
  return parse_listing(text, listing, error, size, false, nullptr);
}

bool parse_listing_text_empty_ok(const char* text, program_listing_t* listing, char* error, size_t size) {
  return parse_listing(text, listing, error, size, true, nullptr);
}

bool parse_listing_text_default(const char* text, const char* default_model, program_listing_t* listing, char* error,
                                size_t size) {
  return parse_listing(text, listing, error, size, true, default_model);
}

bool load_listing_file(const char* path, program_listing_t* listing, char* error, size_t size) {
  char* data = nullptr;
  size_t length = 0;
  switch (file_read_all(path, LISTING_FILE_MAX, &data, &length)) {
    case FILE_READ_OK:
      break;
    case FILE_READ_TOO_LARGE:
      listing_error(error, size, "%s is larger than 1 MiB", path);
      return false;
    default:
      listing_error(error, size, "cannot open %s", path ? path : "(null)");
      return false;
  }
  // The buffer from file_read_all belongs to this function after FILE_READ_OK, so it is released
  // whether or not the text parses.
  bool ok = parse_listing_text(data, listing, error, size);
  free(data);
  return ok;
}
