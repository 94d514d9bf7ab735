/*
 * Takes a catalogue entry from its file to a calculator. library_load_program clears the result,
 * reads the file and checks its digest, then hands the bytes to library_load_bytes, which picks
 * the road by the entry's format. HP-41 formats are turned into raw code, checked for validity,
 * length and room, and only then appended; HP-75 formats end in a message; the rest go on as
 * key-code listings. The result object carries status and message through all of these steps.
 */
#include "programs/library/library_roads.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/util/file_read.h"
#include "core/util/sha256.h"
#include "programs/hp41/hp41_listing.h"
#include "programs/keycode/listing_models.h"

namespace {

const char* const unreadable = "The program library's listing could not be read.";
const char* const mismatch = "The program library's listing does not match its manifest.";

// The context must point to an hp41_calc_t, since the cast cannot check it; library_load_hp41_code
// passes the target's own.
bool hp41_memory_of(void* context, int32_t extra_bytes, hp41_memory_info_t* out) {
  return hp41_memory_info((const hp41_calc_t*)context, extra_bytes, out);
}

// The code of an "hp41" listing or a "raw" file; empty when there is none.
std::vector<uint8_t> hp41_code_of(const library_program_t* program, const std::string& bytes,
                                  listing_result_t* result) {
  std::vector<uint8_t> code;
  if (strcmp(program->format, "raw") == 0) {
    if (bytes.size() <= LIBRARY_HP41_CODE_MAX) code.assign(bytes.begin(), bytes.end());
    return code;
  }
  // The importer takes a zero-terminated string, so an embedded zero would cut the listing short
  // unnoticed; such a file yields no code instead.
  if (bytes.find('\0') != std::string::npos) return code;
  // The buffer is opened to its full limit for the importer to write into, then cut to the length
  // it reports.
  code.resize(LIBRARY_HP41_CODE_MAX);
  size_t length = hp41_import_listing(bytes.c_str(), code.data(), code.size(), result->message, sizeof result->message);
  code.resize(length);
  return code;
}

}  // namespace

bool library_program_read(const program_library_t* library, int n, std::string* bytes, char digest[65],
                          listing_result_t* result) {
  char path[LIBRARY_PATH_MAX];
  if (!program_library_program(library, n)) {
    listing_result_set(result, 5, "%s", unreadable);
    return false;
  }
  char* data = nullptr;
  size_t size = 0;
  // The path is built before the file is opened, and data starts out null, so the free below also
  // holds when the path did not fit. An empty file counts as unreadable.
  if (!program_library_path(library, n, path, sizeof path) ||
      file_read_all(path, LIBRARY_PROGRAM_FILE_MAX, &data, &size) != FILE_READ_OK || size == 0) {
    free(data);
    listing_result_set(result, 5, "%s", unreadable);
    return false;
  }
  bytes->assign(data, size);
  free(data);
  uint8_t sum[32];
  sha256_digest(sum, bytes->data(), bytes->size());
  sha256_hex(sum, digest);
  // The comparison is case-sensitive, and bytes and digest are already filled when it fails, so
  // callers must go by the return value.
  if (strcmp(digest, program_library_program(library, n)->sha256) != 0) {
    listing_result_set(result, 5, "%s", mismatch);
    return false;
  }
  return true;
}

uint32_t library_load_hp41_code(const library_target_t* target, const program_library_t* library, int n,
                                const std::string& bytes, listing_result_t* result) {
  // Here n must be a valid index: the entry is used without a null check, which library_load_bytes
  // has already made.
  const library_program_t* program = program_library_program(library, n);
  if (!model_is_hp41(target->model)) {
    char upper[32];
    model_word_upper(target->model, upper);
    listing_result_set(result, 2, "Cannot translate HP-41 RAW code to HP-%s.", upper);
    return result->status;
  }
  std::vector<uint8_t> code = hp41_code_of(program, bytes, result);
  hp41_raw_check_t check;
  bool usable = hp41_check_raw(&target->hp41, code.data(), code.size(), &check) && check.code.status != 2;
  // A catalogue figure of 0 means that none was given. Otherwise it must match exactly: 120 in the
  // catalogue against 118 counted bytes refuses the program.
  if (!usable || (program->bytes != 0 && (uint64_t)program->bytes != check.code.byte_count)) {
    listing_result_set(result, 5, "The program library's program is not valid HP-41 user code.");
    return result->status;
  }
  if (check.registers_needed > 0) {
    // Wraps the target for the fit calculation, whose wording is preferred when it also finds a
    // shortfall; the register count alone serves as the fallback text.
    library_calculator_t view = {true, target->model, target->card_reader, hp41_memory_of, (void*)&target->hp41};
    library_fit_t fit;
    if (library_program_fit(library, n, &view, &fit) && fit.shortfall > 0)
      listing_result_set(result, 5, "%s", fit.long_text);
    else
      listing_result_set(result, 5,
                         "Not enough program memory: %d more register(s) needed. Set a smaller SIZE and load again.",
                         check.registers_needed);
    return result->status;
  }
  // The append comes after the validity, byte count and register checks, so a program that fails
  // one of them is not appended.
  if (!hp41_append_raw(&target->hp41, code.data(), code.size(), true)) {
    listing_result_set(result, 5, "The program could not be loaded into program memory.");
    return result->status;
  }
  listing_result_set(result, 0, "Loaded into program memory.");
  return 0;
}

bool library_hp75_refused(const library_target_t* target, const char* format, listing_result_t* result) {
  // A null model is refused like any model other than "75c".
  if (target->model && strcmp(target->model, "75c") == 0) return false;
  listing_result_set(result, 5, program_format_is_hp75_file(format) ? "This file is for the HP-75."
                                                                     : "This program is for the HP-75.");
  return true;
}

uint32_t library_load_bytes(const library_target_t* target, const program_library_t* library, int n,
                            const std::string& bytes, const char* digest, bool confirmation,
                            listing_result_t* result) {
  const library_program_t* program = program_library_program(library, n);
  if (!program) {
    listing_result_set(result, 5, "%s", unreadable);
    return result->status;
  }
  if (program_format_is_hp75(program->format)) {
    // Nothing is loaded in either case: on another calculator the call has set the refusal, and on
    // a "75c" it leaves the result to the message here.
    if (!library_hp75_refused(target, program->format, result))
      listing_result_set(result, 5, "HP-75 programs load through the HP-75's own loader.");
    return result->status;
  }
  if (program_format_is_hp41(program->format)) return library_load_hp41_code(target, library, n, bytes, result);
  return library_load_listing(target, bytes, digest, confirmation, result);
}

uint32_t library_load_program(const library_target_t* target, const program_library_t* library, int n,
                              bool confirmation, listing_result_t* result) {
  listing_result_clear(result);
  std::string bytes;
  char digest[65];
  if (!library_program_read(library, n, &bytes, digest, result)) return result->status;
  return library_load_bytes(target, library, n, bytes, digest, confirmation, result);
}
