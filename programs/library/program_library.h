// The program library: a catalogue of handbook programs (library.xml) with
// one program file per entry beside it. The reader is strict: any fault in
// the catalogue makes the whole of it absent.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum {
  PROGRAM_LIBRARY_FILE_MAX = 8 * 1024 * 1024,
  PROGRAM_LIBRARY_BOOKS_MAX = 256,
  PROGRAM_LIBRARY_PROGRAMS_MAX = 8192,
  PROGRAM_LIBRARY_FOLDER_MAX = 4096,  // with its terminator
  PROGRAM_LIBRARY_NOTE_MAX = 4095,
  PROGRAM_LIBRARY_ATTR_NAME_MAX = 40
};

struct library_book_t {
  char id[64];
  char title[160];
  char part[128];  // the HP part number
  char edition[256];
  char credit[160];
  char source[256];
};

struct library_program_t {
  int32_t book;  // index into the books
  char model[16];
  char title[160];
  char file[256];   // relative to the library's folder, '/' separators
  char sha256[65];  // 64 lower-case hexadecimal digits
  char page[16];
  char rev[4];
  bool as_printed;  // the title ended in " (as printed by HP)"
  char format[8];   // "listing", "hp41", "raw", "hp75" or "hp75raw"
  char size[8];     // the HP-41 SIZE the program's example sets
  char modules[128];
  int32_t bytes;     // 0 when absent
  int32_t steps;     // 0 when absent
  char name[16];     // the HP-75 file name
  std::string note;  // empty when absent
};

struct program_library_t {
  char folder[PROGRAM_LIBRARY_FOLDER_MAX];  // through the last separator of the catalogue's path
  std::vector<library_book_t> books;
  std::vector<library_program_t> programs;
};

// The memory fit of a program on a calculator.
enum library_fit_kind_t { LIBRARY_FIT_NONE = 0, LIBRARY_FIT_BYTES = 1, LIBRARY_FIT_STEPS = 2 };

struct library_fit_t {
  int32_t kind;       // library_fit_kind_t
  int32_t need;       // -1 until known
  int32_t have;       // -1 until known
  int32_t shortfall;  // 0 when it fits
  int32_t registers;  // registers that the example's SIZE lacks
  char short_text[48];
  char long_text[256];
};

// Reads and checks the catalogue at `path`; null when it is missing, too
// large or breaks any rule of the format.
program_library_t* program_library_parse(const char* path);
// The same from bytes in memory; `path` gives the folder.
program_library_t* program_library_parse_memory(const char* data, size_t size, const char* path);
void program_library_free(program_library_t* library);

struct program_library_deleter_t {
  void operator()(program_library_t* library) const { program_library_free(library); }
};
typedef std::unique_ptr<program_library_t, program_library_deleter_t> program_library_ptr;

// Counts and entries; null past the end or for a null library.
int program_library_book_count(const program_library_t* library);
const library_book_t* program_library_book(const program_library_t* library, int n);
int program_library_program_count(const program_library_t* library);
const library_program_t* program_library_program(const program_library_t* library, int n);

// "title (Rev. r)" or the title; the length, 0 when it does not fit.
int program_title_text(const library_program_t* program, char* out, size_t size);
// The folder plus the program's file; false when it does not fit.
bool program_library_path(const program_library_t* library, int n, char* out, size_t size);

bool program_format_is_hp41(const char* format);       // "hp41" or "raw"
bool program_format_is_hp75(const char* format);       // "hp75" or "hp75raw"
bool program_format_is_hp75_file(const char* format);  // "hp75raw"

// Whether program n is for the model: HP-41 formats for the HP-41 models,
// HP-75 formats for "75c", listings for the same key-programming group.
bool program_suits_model(const program_library_t* library, int n, const char* model);
// A model the library serves: key-code programmable, an HP-41, "65" or "75c".
bool program_library_supports(const char* model);
// The model words of the key-programming descriptors in table order, then
// "65", each in a 32-byte slot (at most `count`); the number of slots filled.
int library_model_words(char (*words)[32], int count);
