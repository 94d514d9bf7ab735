// HP-41 ROM images (".rom": whole 4K pages of big-endian 16-bit words) made
// into MOD1 module files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

enum rom_layout_t : int {
  ROM_LAYOUT_ONE_PAGE = 0,
  ROM_LAYOUT_LOWER_UPPER = 1,
  ROM_LAYOUT_SEPARATE = 2,
  ROM_LAYOUT_BANKS = 3,
  ROM_LAYOUT_BANKED_PAIR = 4
};

enum rom_import_result_t : int { ROM_IMPORT_FAILED = 0, ROM_IMPORT_DONE = 1, ROM_IMPORT_QUESTION = 2 };

enum { ROM_IMAGE_MAX_PAGES = 8, ROM_IMAGE_READ_LIMIT = 65536 };

struct rom_analysis_t {
  int pages;
  int layout;
  int bank_candidate;  // 3 or 4
  bool question;
  char question_text[400];
  char first_label[48];
  char second_label[48];
};

bool rom_file_name_is_rom(const char* name);
// mode: 0 decide, 1 the question's first choice, 2 its second.
int rom_import(const char* source, const char* title_source, const char* folder, int mode, char* out_path,
               size_t out_cap, rom_analysis_t* analysis, char* message, size_t message_cap);
bool rom_image_analyse(const uint8_t* image, size_t size, int mode, rom_analysis_t* analysis, char* message,
                       size_t message_cap);
// The MOD1 bytes, empty when the layout does not fit the page count.
std::vector<uint8_t> rom_image_to_mod1(const uint8_t* image, size_t size, int layout, const char* title);
uint32_t rom_image_word(const uint8_t* image, int page, int n);
// Whether no two pages of [first, end) with a function table differ in XROM number.
bool rom_image_same_xrom(const uint8_t* image, size_t size, int first, int end);
