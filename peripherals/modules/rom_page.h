// Reading and decoding HP-41 ROM pages: whole-page reads, the function
// address table (FAT), function names, display characters, and the page
// integrity figures (checksum word, YCRC).
#pragma once
#include <cstddef>
#include <cstdint>

struct sim_t;

enum { ROM_PAGE_WORDS = 4096, ROM_PAGE_IMAGE_BYTES = 8192 };

struct rom_page_image_t {
  uint32_t words[ROM_PAGE_WORDS];
  bool complete;  // every read succeeded
};

// A text that counts everything appended, fitting or not.
struct report_buf_t {
  char* text;  // may be none
  size_t cap;
  size_t length;
  bool truncated;
};

void report_buf_printf(report_buf_t* buf, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
int active_bank_of_page(sim_t* sim, int page);
void rom_page_words(sim_t* sim, int bank, int page, rom_page_image_t* image);
bool rom_page_capture(sim_t* sim, int bank, int page, rom_page_image_t* image);
// The file page index of the page's record, -1 without a module.
int page_file_index(sim_t* sim, int bank, int page);
bool rom_page_has_fat(const rom_page_image_t* image);
// The lighter test on a .rom image: word 0 below 32, word 1 in 1..64.
bool rom_image_has_fat(const uint8_t* image, size_t size, int page);
// Appends the name stored before the entry offset.
void rom_fat_name(const uint32_t* words, int offset, report_buf_t* out);
// The display character of a 9-bit code and its punctuation ('.', ':', ',' or 0).
const char* lcd_char_text(int code, char* punctuation);
// The end-around-carry sum of words 0..4094, the checksum word that makes
// the page pass, and whether the page's own checksum word passes.
uint32_t rom_page_sum(const uint32_t* words);
uint32_t rom_page_checksum_for(uint32_t sum);
bool rom_page_checksum_ok(const uint32_t* words);
// CRC-32/MPEG-2 (polynomial 0x04C11DB7, no reflection, no final XOR) from crc.
uint32_t crc32_mpeg2(const uint8_t* data, size_t n, uint32_t crc);
// CRC-32/MPEG-2 from 0xFFFFFFFF over the words as 16-bit big-endian values.
uint32_t rom_page_ycrc(const uint32_t* words, int count);
