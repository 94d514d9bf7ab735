/*
 * Brings an HP-75 program into the running machine in one of two ways: file bytes are parsed and
 * handed to the loader, while a listing is split into lines and typed. Both check the content
 * before the calculator is touched. Both report through the result, whose message buffer is passed
 * on to be written directly, and use status 5 for failure.
 */
#include "native/library/library_load_hp75.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "hpil/lif/hp75_files.h"
#include "instance/hp75_load_program.h"
#include "programs/library/hp75_listing_lines.h"

namespace {

// Ties the parsed list to the scope, so the early return for a malformed file frees it too.
struct file_list_t {
  hp75_file_list_t list{};
  ~file_list_t() { hp75_file_list_free(&list); }
};

}  // namespace

uint32_t library_load_hp75_file(calc_t* calc, const library_program_t* program, const std::string& bytes,
                                listing_result_t* result) {
  file_list_t files;
  char message[LISTING_RESULT_MESSAGE] = "";
  // The bytes must hold exactly one file, under the catalogue's name. The parser's own message is
  // dropped in favour of the fixed one.
  if (!hp75_parse_file((const uint8_t*)bytes.data(), bytes.size(), program->file, &files.list, message,
                       sizeof message) ||
      files.list.count != 1 || strcmp(files.list.files[0].name, program->name) != 0) {
    listing_result_set(result, 5, "The program library's HP-75 file is malformed.");
    return result->status;
  }
  int loaded = hp75_load_programs(calc, &files.list, nullptr, result->message, sizeof result->message);
  result->status = loaded > 0 ? 0 : 5;
  return result->status;
}

uint32_t library_type_hp75_listing(calc_t* calc, const library_program_t* program, const std::string& bytes,
                                   listing_result_t* result) {
  std::vector<std::string> lines;
  hp75_listing_status_t status = hp75_listing_lines(bytes, program->name, &lines);
  if (status != HP75_LISTING_OK) {
    listing_result_set(result, 5,
                       status == HP75_LISTING_NOT_TEXT ? "The program library's listing is not text."
                                                       : "The program library's HP-75 listing is malformed.");
    return result->status;
  }
  std::unique_ptr<char*[]> table(new (std::nothrow) char*[lines.size()]);
  if (!table) {
    listing_result_set(result, 5, "Out of memory reading the listing.");
    return result->status;
  }
  // The table borrows the strings' buffers, so lines must stay alive and unchanged until
  // hp75_type_listing returns.
  for (size_t i = 0; i < lines.size(); i++) table[i] = lines[i].data();
  int typed = hp75_type_listing(calc, program->name, table.get(), (int)lines.size(), result->message,
                                sizeof result->message);
  // A negative count means failure; otherwise the count is kept as the steps keyed.
  if (typed < 0) {
    result->status = 5;
    return result->status;
  }
  result->steps_keyed = typed;
  result->status = 0;
  return 0;
}
