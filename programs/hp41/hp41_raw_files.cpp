// Raw HP-41 program files (and listing text read in their place): export,
// check and import with messages.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "core/util/file_read.h"
#include "core/util/save_temp.h"
#include "programs/hp41/hp41_listing.h"
#include "programs/hp41/hp41_memory.h"

namespace {

// Moves HP-41 programs between calculator memory and files. Exports fetch the program bytes and
// save them atomically. Imports choose by file extension between parsing listing text and taking
// raw bytes, check the code and the free registers, then append it to memory. The import functions
// with a message buffer explain a failure to the user, while the plain ones just return false.
enum { LISTING_FILE_MAX = 262144 };

// Compares the last four characters without regard to case; the length test keeps path + n - 4
// inside the string.
bool is_listing_name(const char* path) {
  size_t n = strlen(path);
  return n >= 4 && (strcasecmp(path + n - 4, ".lst") == 0 || strcasecmp(path + n - 4, ".txt") == 0);
}

}  // namespace

// Returns 0 for a failure of any kind, including a raw file larger than capacity, which is refused
// and not cut short.
size_t hp41_read_program_file(const char* path, uint8_t* out, size_t capacity) {
  if (!path || !out) return 0;
  char* data = nullptr;
  size_t size = 0;
  size_t length = 0;
  if (is_listing_name(path)) {
    if (file_read_all(path, LISTING_FILE_MAX, &data, &size) != FILE_READ_OK) return 0;
    // The parser gets no length, so a zero byte inside the file would end the text early; such a
    // file is rejected.
    if (memchr(data, 0, size) == nullptr)
      length = hp41_import_listing(data, out, capacity < (size_t)HP41_MAX_CODE ? capacity : (size_t)HP41_MAX_CODE, nullptr, 0);
  } else {
    if (file_read_all(path, HP41_MAX_CODE, &data, &size) != FILE_READ_OK) return 0;
    if (size <= capacity) {
      memcpy(out, data, size);
      length = size;
    }
  }
  free(data);
  return length;
}

bool hp41_export_program(const hp41_calc_t* calc, const char* path, size_t n) {
  if (!path) return false;
  // hp41_program_bytes leaves held keys alone, so they are released here; the export of all
  // programs gets this from hp41_all_program_bytes.
  hp41_release_keys(calc);
  std::vector<uint8_t> code(HP41_MAX_CODE);
  size_t length = hp41_program_bytes(calc, n, code.data(), code.size());
  // An empty result skips the save, so an existing file isn't replaced by an empty one.
  return length && save_file_atomic(path, code.data(), length);
}

bool hp41_export_all_programs(const hp41_calc_t* calc, const char* path) {
  if (!path) return false;
  std::vector<uint8_t> code(HP41_MAX_CODE);
  size_t length = hp41_all_program_bytes(calc, code.data(), code.size());
  return length && save_file_atomic(path, code.data(), length);
}

bool hp41_import_raw_file(const hp41_calc_t* calc, const char* path) {
  std::vector<uint8_t> code(HP41_MAX_CODE);
  size_t length = hp41_read_program_file(path, code.data(), code.size());
  return length && hp41_append_raw(calc, code.data(), length, true);
}

// True means the bytes were examined, not that they are usable; the caller must look at the
// status. registers_needed stays -1 when it couldn't be worked out, for example without a
// calculator.
bool hp41_check_raw(const hp41_calc_t* calc, const uint8_t* bytes, size_t length, hp41_raw_check_t* out) {
  if (!out) return false;
  memset(out, 0, sizeof *out);
  out->code.status = 2;
  out->registers_needed = -1;
  if (!bytes || length < 1 || length > HP41_MAX_CODE) return false;
  hp41_check_user_code(bytes, length, &out->code);
  if (!calc || out->code.status == 2) return true;
  hp41_snapshot_ptr s = hp41_ram_snapshot(calc);
  if (!hp41_snapshot_valid(s.get())) return true;
  int64_t free_bytes = (int64_t)(hp41_end_register(s.get()) - hp41_first_free_register(s.get())) * 7;
  int64_t used = (int64_t)out->code.byte_count;
  // Rounds the shortfall up to whole registers: 100 bytes with 84 free is 16 short, and 22 / 7
  // gives 3.
  out->registers_needed = used > free_bytes ? (int32_t)((used - free_bytes + 6) / 7) : 0;
  return true;
}

bool hp41_check_raw_file(const hp41_calc_t* calc, const char* path, hp41_raw_check_t* out) {
  if (!out) return false;
  std::vector<uint8_t> code(HP41_MAX_CODE);
  size_t length = hp41_read_program_file(path, code.data(), code.size());
  if (!length) {
    // The same result that hp41_check_raw leaves for unusable input, so callers can read out after
    // a failure.
    memset(out, 0, sizeof *out);
    out->code.status = 2;
    out->registers_needed = -1;
    return false;
  }
  return hp41_check_raw(calc, code.data(), length, out);
}

bool hp41_import_programs(const hp41_calc_t* calc, const uint8_t* bytes, size_t length, char* message,
                          size_t capacity) {
  if (message && capacity) message[0] = 0;
  hp41_raw_check_t check;
  hp41_check_raw(calc, bytes, length, &check);
  // Counted before the append, because the number of imported programs is reported as the
  // difference between two counts.
  size_t before = hp41_list_programs(calc, nullptr, 0);
  if (!bytes || length == 0 || check.code.status == 2)
    return hp41_say(message, capacity, "The file contains no usable HP-41 program.");
  // An unknown need of -1 passes this test and leaves the decision to hp41_append_raw.
  if (check.registers_needed > 0) {
    if (message && capacity)
      snprintf(message, capacity, "Not enough program memory: %d more register(s) needed.", check.registers_needed);
    return false;
  }
  if (!hp41_append_raw(calc, bytes, length, true))
    return hp41_say(message, capacity, "Could not import programs. Check calculator initialization and free memory.");
  size_t after = hp41_list_programs(calc, nullptr, 0);
  char head[64];
  // If the count didn't rise, the message gives no number.
  if (after > before) {
    size_t d = after - before;
    snprintf(head, sizeof head, "Imported %zu program%s", d, d == 1 ? "" : "s");
  } else {
    snprintf(head, sizeof head, "Programs imported");
  }
  if (message && capacity)
    snprintf(message, capacity, "%s.%s", head,
             check.code.status == 1
                 ? " Non-native user code: jump offsets were normalized, and calculator-specific instructions may differ."
                 : "");
  return true;
}

bool hp41_import_programs_file(const hp41_calc_t* calc, const char* path, char* message, size_t capacity) {
  std::vector<uint8_t> code(HP41_MAX_CODE);
  size_t length = 0;
  // Listings are parsed here and not through hp41_read_program_file, which passes no message
  // buffer, so that the parser's own explanation reaches the caller.
  if (path && is_listing_name(path)) {
    char* data = nullptr;
    size_t size = 0;
    if (file_read_all(path, LISTING_FILE_MAX, &data, &size) != FILE_READ_OK || memchr(data, 0, size))
      length = 0;
    else
      length = hp41_import_listing(data, code.data(), code.size(), message, capacity);
    free(data);
    if (!length) {
      // Keeps a message the parser has already written.
      if (message && capacity && !message[0]) hp41_say(message, capacity, "The file contains no usable HP-41 program.");
      return false;
    }
  } else {
    length = hp41_read_program_file(path, code.data(), code.size());
  }
  // Clears the message again and turns a length of 0 into the general error.
  return hp41_import_programs(calc, code.data(), length, message, capacity);
}
