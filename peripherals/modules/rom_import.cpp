/*
 * Converts a raw ROM image into a MOD1 file. The image is read whole, checked and given a page
 * layout, then packed in memory, and only then written to the target folder. The analysis infers
 * the layout from the page count and the XROM numbers in the pages' function tables. When these
 * leave two sensible readings, the import stops with a question and writes nothing, and the caller
 * can import again with the mode of the chosen answer.
 */
#include "peripherals/modules/rom_import.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/util/file_read.h"
#include "core/util/save_temp.h"
#include "peripherals/modules/mod_file.h"
#include "peripherals/modules/rom_page.h"

#ifdef _WIN32
static const char* const path_separator = "\\";
#else
static const char* const path_separator = "/";
#endif

bool rom_file_name_is_rom(const char* name) {
  size_t n = name ? strlen(name) : 0;
  if (n <= 4 || name[n - 4] != '.') return false;
  return tolower((unsigned char)name[n - 3]) == 'r' && tolower((unsigned char)name[n - 2]) == 'o' &&
         tolower((unsigned char)name[n - 1]) == 'm';
}

// The high byte comes first: bytes 01 23 give 0x123. Nothing checks the range, so page and n must
// lie inside the image; word 2 of page 1 is read from byte 8196.
uint32_t rom_image_word(const uint8_t* image, int page, int n) {
  size_t at = (size_t)page * ROM_PAGE_IMAGE_BYTES + 2 * (size_t)n;
  return (uint32_t)(image[at] << 8 | image[at + 1]);
}

// Pages without a table are passed over, so a range with one table or none also counts as the
// same.
bool rom_image_same_xrom(const uint8_t* image, size_t size, int first, int end) {
  int seen = -1;
  for (int p = first; p < end; p++) {
    if (!rom_image_has_fat(image, size, p)) continue;
    int xrom = (int)rom_image_word(image, p, 0);
    if (seen >= 0 && xrom != seen) return false;
    seen = xrom;
  }
  return true;
}

// The XROM number of the first page of [first, end) with a table, -1 none.
static int first_xrom(const uint8_t* image, size_t size, int first, int end) {
  for (int p = first; p < end; p++)
    if (rom_image_has_fat(image, size, p)) return (int)rom_image_word(image, p, 0);
  return -1;
}

// Judges size and contents first, then works out the possible bank layout before looking at the
// mode. A null analysis is replaced by a local one, so a caller may want only the verdict. The
// question is raised in mode 0 alone, and layout then already holds the fallback.
bool rom_image_analyse(const uint8_t* image, size_t size, int mode, rom_analysis_t* a, char* message,
                       size_t message_cap) {
  rom_analysis_t local;
  if (!a) a = &local;
  memset(a, 0, sizeof *a);
  if (message && message_cap) message[0] = 0;
  if (!image || size == 0 || size % ROM_PAGE_IMAGE_BYTES) {
    if (message)
      snprintf(message, message_cap,
               "This ROM image is %zu bytes: a .ROM file is whole 4K pages of 8192 bytes each. Nothing changed.", size);
    return false;
  }
  size_t pages = size / ROM_PAGE_IMAGE_BYTES;
  if (pages > ROM_IMAGE_MAX_PAGES) {
    if (message)
      snprintf(message, message_cap,
               "This ROM image has %zu pages; a module holds %u at most (the ports' pages 8 to F). Nothing changed.",
               pages, (unsigned)ROM_IMAGE_MAX_PAGES);
    return false;
  }
  // A ten-bit word leaves only two bits for its high byte, so a high byte above 3 shows a file of
  // another kind or byte order.
  for (size_t i = 0; i < size; i += 2)
    if (image[i] > 3) {
      if (message)
        snprintf(message, message_cap, "%s",
                 "This file is not an HP-41 ROM image: its words must be big-endian ten-bit numbers (0 to 3FF). "
                 "Nothing changed.");
      return false;
    }
  int n = (int)pages;
  a->pages = n;
  int fallback = n == 1 ? ROM_LAYOUT_ONE_PAGE : n == 2 ? ROM_LAYOUT_LOWER_UPPER : ROM_LAYOUT_SEPARATE;
  bool plausible = false;
  int candidate = ROM_LAYOUT_BANKS;
  // Up to four pages can be banks of one page when their tables agree on the XROM number, which
  // also holds if fewer than two pages have a table.
  if (n >= 2 && n <= 4 && rom_image_same_xrom(image, size, 0, n)) {
    plausible = true;
  } else if ((n == 4 || n == 6 || n == 8)) {
    // Otherwise each half may be the banks of one page. Four pages whose tables read 5, none, 6,
    // none split into halves of XROM 5 and 6, so they pass as two banks of a lower and an upper
    // page.
    int h = n / 2;
    int low = first_xrom(image, size, 0, h), high = first_xrom(image, size, h, n);
    bool halves = rom_image_same_xrom(image, size, 0, h) && rom_image_same_xrom(image, size, h, n) && low >= 0 &&
                  high >= 0 && low != high;
    if (halves) {
      candidate = ROM_LAYOUT_BANKED_PAIR;
      plausible = true;
    }
  }
  a->bank_candidate = candidate;
  if (mode == 1 || n == 1) {
    a->layout = fallback;
    return true;
  }
  if (mode == 2) {
    // The explicit choice of banks is accepted for two to four pages even when the tables
    // disagree; above four, only the split into halves can work.
    if (plausible || n <= 4) {
      a->layout = plausible ? candidate : ROM_LAYOUT_BANKS;
      return true;
    }
    if (message)
      snprintf(message, message_cap,
               "These %u pages cannot be banks: a page has 4 banks at most, and their function tables do not split "
               "into a lower and an upper page. Nothing changed.",
               (unsigned)n);
    return false;
  }
  // Mode 0: two pages with tables of one XROM number are banks.
  bool shared_xrom = false;
  for (int p = 0; p < n && !shared_xrom; p++)
    for (int q = p + 1; q < n && !shared_xrom; q++)
      shared_xrom = rom_image_has_fat(image, size, p) && rom_image_has_fat(image, size, q) &&
                    rom_image_word(image, p, 0) == rom_image_word(image, q, 0);
  if (shared_xrom) {
    // Shared numbers do not always make a bank layout: six pages all of one XROM number fit
    // neither candidate and stay separate.
    a->layout = plausible ? candidate : fallback;
    return true;
  }
  a->layout = fallback;
  bool bank_like = false;
  // Two zero words at the start of a later page mean that it has no table of its own, which leaves
  // its role open. The question is asked only if the first page has a table and a bank layout is
  // possible.
  for (int p = 1; p < n; p++)
    if (rom_image_word(image, p, 0) == 0 && rom_image_word(image, p, 1) == 0) bank_like = true;
  if (bank_like && plausible && rom_image_has_fat(image, size, 0)) {
    a->question = true;
    snprintf(a->first_label, sizeof a->first_label, "%s", n == 2 ? "A lower and an upper page" : "Separate pages");
    snprintf(a->second_label, sizeof a->second_label, "%s",
             candidate == ROM_LAYOUT_BANKED_PAIR ? "Banks of a lower and an upper page" : "Banks of one page");
    snprintf(a->question_text, sizeof a->question_text,
             "This ROM image has %u pages, and the pages do not say how they are laid out: a page with no function "
             "table may be another bank of a page rather than a page of its own. Load them as:",
             (unsigned)n);
  }
  return true;
}

static bool layout_fits(int layout, int n) {
  switch (layout) {
    case ROM_LAYOUT_ONE_PAGE: return n == 1;
    case ROM_LAYOUT_LOWER_UPPER: return n == 2;
    case ROM_LAYOUT_SEPARATE: return n >= 1;
    case ROM_LAYOUT_BANKS: return n >= 2 && n <= 4;
    case ROM_LAYOUT_BANKED_PAIR: return n == 4 || n == 6 || n == 8;
    default: return false;
  }
}

// The HP-41 display code of a revision word as an ASCII character.
static char revision_char(uint32_t word) {
  // Codes 0 to 31 move up by 64, so 1 becomes 'A'; 32 to 63 are ASCII already, so 0x31 stays '1'.
  unsigned c = word & 0x3F;
  return (char)(c < 32 ? c + 64 : c);
}

std::vector<uint8_t> rom_image_to_mod1(const uint8_t* image, size_t size, int layout, const char* title) {
  rom_analysis_t a;
  // Mode 1 never asks, so this pass serves as validation and supplies the page count.
  if (!rom_image_analyse(image, size, 1, &a, nullptr, 0) || !layout_fits(layout, a.pages)) return {};
  int n = a.pages;
  // Zero filling gives every field not set below the value 0 and ends the copied strings.
  std::vector<uint8_t> out(MOD_HEADER_SIZE + (size_t)n * MOD1_PAGE_SIZE, 0);
  char name[50];
  snprintf(name, sizeof name, "%s", title && title[0] ? title : "ROM");
  memcpy(&out[0], "MOD1", 4);
  memcpy(&out[5], name, strlen(name));
  out[690] = 5;  // Category
  out[694] = 1;  // Original
  out[696] = (uint8_t)n;
  int h = n / 2;
  for (int i = 0; i < n; i++) {
    uint8_t* rec = &out[MOD_HEADER_SIZE + (size_t)i * MOD1_PAGE_SIZE];
    memcpy(rec, name, strlen(name) < 19 ? strlen(name) : 19);
    // The four revision characters are read downwards, from word 0xFFE to word 0xFFB.
    for (int k = 0; k < 4; k++) rec[20 + k] = (uint8_t)revision_char(rom_image_word(image, i, 0xFFE - k));
    uint8_t page = 0x1F, group = 0, bank = 1, bank_group = 0;
    switch (layout) {
      case ROM_LAYOUT_LOWER_UPPER: page = i == 0 ? 0x2F : 0x3F, group = 1; break;
      case ROM_LAYOUT_SEPARATE: page = 0x6F, group = 1; break;
      case ROM_LAYOUT_BANKS: bank = (uint8_t)(i + 1), bank_group = 1; break;
      case ROM_LAYOUT_BANKED_PAIR:
        // With six pages h is 3, so page 4 gets the upper code 0x3F and bank 4 % 3 + 1 = 2.
        page = i < h ? 0x2F : 0x3F, group = 1, bank = (uint8_t)(i % h + 1), bank_group = 1;
        break;
      default: break;
    }
    rec[29] = page;
    rec[30] = group;
    rec[31] = bank;
    rec[32] = bank_group;
    rec[35] = rom_image_has_fat(image, size, i) ? 1 : 0;
    uint16_t words[MOD_PAGE_WORDS];
    for (int w = 0; w < MOD_PAGE_WORDS; w++) words[w] = (uint16_t)rom_image_word(image, i, w);
    mod_pack_words(words, rec + 36);
  }
  return out;
}

static int fail(char* message, size_t cap, const char* text) {
  if (message && cap) snprintf(message, cap, "%s", text);
  return ROM_IMPORT_FAILED;
}

// The title from a path's file name, and the file stem from the title.
static void import_names(const char* path, char* title, size_t title_cap, char* stem, size_t stem_cap) {
  const char* base = path;
  for (const char* s = path; *s; s++)
    if (*s == '/' || *s == '\\') base = s + 1;
  size_t k = 0;
  for (; base[k] && k < 49 && k + 1 < title_cap; k++) {
    unsigned char c = (unsigned char)base[k];
    title[k] = c >= 0x20 && c <= 0x7E ? (char)c : '_';
  }
  title[k] = 0;
  char* dot = strrchr(title, '.');
  // A dot at the very start is no extension: ".rom" keeps its title, and its stem becomes "_rom".
  if (dot && dot != title) *dot = 0;
  if (!title[0]) snprintf(title, title_cap, "ROM");
  size_t j = 0;
  for (; title[j] && j < 39 && j + 1 < stem_cap; j++) {
    char c = title[j];
    bool keep = isalnum((unsigned char)c) || (j > 0 && (c == '-' || c == '.'));
    stem[j] = keep ? c : '_';
  }
  stem[j] = 0;
}

int rom_import(const char* source, const char* title_source, const char* folder, int mode, char* out_path,
               size_t out_cap, rom_analysis_t* analysis, char* message, size_t message_cap) {
  rom_analysis_t local;
  if (!analysis) analysis = &local;
  memset(analysis, 0, sizeof *analysis);
  if (out_path && out_cap) out_path[0] = 0;
  if (message && message_cap) message[0] = 0;
  if (!source || !folder || !out_path || !out_cap) return fail(message, message_cap, "No ROM image was given. Nothing changed.");
  char* data = nullptr;
  size_t size = 0;
  // The limit of 131071 bytes is well above the 65536 of eight pages, so a file of nine pages
  // (73728 bytes) is still read and the analysis can state its page count.
  file_read_status_t status = file_read_all(source, 2 * ROM_IMAGE_READ_LIMIT - 1, &data, &size);
  if (status == FILE_READ_TOO_LARGE) {
    char text[200];
    snprintf(text, sizeof text,
             "This ROM image has more than %u pages; a module holds %u at most (the ports' pages 8 to F). Nothing "
             "changed.",
             (unsigned)ROM_IMAGE_MAX_PAGES, (unsigned)ROM_IMAGE_MAX_PAGES);
    return fail(message, message_cap, text);
  }
  if (status != FILE_READ_OK) return fail(message, message_cap, "The ROM image could not be read. Nothing changed.");
  const uint8_t* image = (const uint8_t*)data;
  if (!rom_image_analyse(image, size, mode, analysis, message, message_cap)) {
    free(data);
    return ROM_IMPORT_FAILED;
  }
  if (analysis->question) {
    free(data);
    if (message && message_cap) snprintf(message, message_cap, "%s", analysis->question_text);
    return ROM_IMPORT_QUESTION;
  }
  char title[50], stem[40];
  import_names(title_source ? title_source : source, title, sizeof title, stem, sizeof stem);
  std::vector<uint8_t> bytes = rom_image_to_mod1(image, size, analysis->layout, title);
  free(data);
  if (bytes.empty()) return fail(message, message_cap, "The ROM image could not be converted. Nothing changed.");
  // The second directory test accepts a folder that appeared between the first test and the failed
  // attempt to make it.
  if (!is_directory(folder) && !make_directory(folder) && !is_directory(folder))
    return fail(message, message_cap, "The folder for converted ROM images could not be made. Nothing changed.");
  // An existing file of the name is reused when it holds these bytes and is
  // never overwritten otherwise; a new one is written through a temporary file.
  for (int suffix = 1; suffix <= 99; suffix++) {
    char name[64];
    if (suffix == 1)
      snprintf(name, sizeof name, "%s.MOD", stem);
    else
      snprintf(name, sizeof name, "%s-%d.MOD", stem, suffix);
    char path[4096];
    int n = snprintf(path, sizeof path, "%s%s%s", folder, path_separator, name);
    // A path too long for either buffer ends the attempts, so out_path never receives a cut name.
    if (n < 0 || (size_t)n >= sizeof path || (size_t)n >= out_cap) break;
    char* created[MATERIALIZE_CREATED_MAX];
    int created_count = 0;
    bool ok = materialize_file(folder, path_separator, name, bytes.data(), bytes.size(), created, &created_count);
    for (int i = 0; i < created_count; i++) free(created[i]);
    if (ok) {
      snprintf(out_path, out_cap, "%s", path);
      return ROM_IMPORT_DONE;
    }
    if (!is_regular_file(path)) break;  // not taken by other contents: the write itself failed
  }
  return fail(message, message_cap, "The converted module could not be written. Nothing changed.");
}
