// HP-41 module files (MOD1 and MOD2): the header, the page records, their
// range checks, the file digest and the header summary (probe).
#pragma once
#include <cstdint>
#include <cstdio>

#include "core/modules/mod_header.h"

enum { MOD_PAGE_BYTES = 5120, MOD_PAGE_WORDS = 4096 };

// One page record in MOD1 form (5188 bytes in the file).
struct mod_page_t {
  char name[20];
  char id[9];
  uint8_t page;        // 0..15 fixed, 0x1F..0x6F a placement code
  uint8_t page_group;  // 0 none, 1..8
  uint8_t bank;        // 1..4
  uint8_t bank_group;  // 0 none, 1..8
  uint8_t ram;
  uint8_t write_protect;
  uint8_t fat;
  uint8_t image[MOD_PAGE_BYTES];  // 4096 ten-bit words, four in five bytes
  uint8_t custom[MOD_CUSTOM_SIZE];
};

// The summary of a module file for the ports, their rules and the catalog.
struct module_file_info_t {
  uint8_t present;
  char name[21];
  char title[51];
  int32_t hardware;
  int32_t mem_modules;
  int32_t xmem_modules;
  int32_t page_count;
  int32_t fixed_port;  // 1..4 when the file's pages 8..15 fix a port, else 0
  char file_name[64];
};

bool mod_read_header(FILE* f, mod_header_t* header);
// MOD2 when the magic's fourth byte is '2'.
bool mod_is_mod2(const mod_header_t* header);
long mod_page_size(const mod_header_t* header);
// Magic, the size (when file_size is not 0) and the header bytes; prints one
// line per bad header byte on standard error.
bool mod_header_valid(const mod_header_t* header, uint64_t file_size);
bool mod1_read_page(FILE* f, mod_page_t* page);
// Converts the big-endian image to MOD1 form; a word of 1024 or more fails.
bool mod2_read_page(FILE* f, mod_page_t* page);
// Reads a page in the form the header's magic says.
bool mod_read_page(FILE* f, const mod_header_t* header, mod_page_t* page);
bool mod_page_valid(const mod_page_t* page);
// Pages whose RAM byte is 0, or -1; the lowest fixed page 8..15 (16 none)
// goes to lowest_fixed. The stream position is kept.
int mod_count_rom_pages(FILE* f, const mod_header_t* header, int* lowest_fixed);
// SHA-256 text of the whole file when its header is valid for its size; the
// stream is left at offset 729.
bool mod_file_digest(FILE* f, char digest[65]);
// Words of a packed image and back.
void mod_unpack_words(const uint8_t* image, uint16_t* words);
void mod_pack_words(const uint16_t* words, uint8_t* image);
// Printable text: at most n source bytes up to a NUL, '?' for bytes outside
// 0x20..0x7E, cut to cap - 1, trailing spaces removed.
void mod_printable_text(char* dst, size_t cap, const char* src, size_t n);

bool module_file_probe(const char* path, module_file_info_t* info);
bool module_file_probe_cached(const char* path, module_file_info_t* info);
// Whether the file is the wanted module: by digest when one is given, else
// by header title, else whether it is a valid module file.
bool module_file_matches(const char* path, const char* digest, const char* title);
// The file's size and last-write time; false when they cannot be read.
bool file_size_and_time(const char* path, int64_t* time, uint64_t* size);
bool mod_report_header_field(const char* field, int value);
bool mod_report_page_field(const char* field, int value);
