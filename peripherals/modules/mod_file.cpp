/*
 * Reads MOD1 and MOD2 module files, checks them and extracts what identifies them. A file is one
 * header followed by page_count pages of a fixed size; both page forms end up in the same
 * mod_page_t, with the image packed as in MOD1. The readers work from the current file position
 * and move it on, so the header comes first, then the pages in order. Value ranges are checked
 * separately, by mod_header_valid and mod_page_valid.
 */
#include "peripherals/modules/mod_file.h"

#include <cstring>
#include <cstdlib>

#include "core/util/platform_file.h"
#include "core/util/sha256.h"
#include "core/util/text_encoding.h"

// Repeats the read until count bytes arrived, the end of the file or an error.
static size_t read_fully(FILE* f, void* buf, size_t count) {
  size_t got = 0;
  while (got < count) {
    size_t n = fread((char*)buf + got, 1, count - got, f);
    if (n == 0) break;
    got += n;
  }
  return got;
}

static bool read_field(FILE* f, void* buf, size_t count) { return read_fully(f, buf, count) == count; }

// Reads field by field in file order, so the struct's padding does not matter: 690 bytes of text,
// seven single bytes, then the custom block. A short file returns false with the fields read so
// far filled in.
bool mod_read_header(FILE* f, mod_header_t* h) {
  if (!f || !h) return false;
  memset(h, 0, sizeof *h);
  void* fields[] = {h->magic, h->title, h->text1, h->name, h->text2, h->text3, h->text4, h->text5};
  size_t sizes[] = {5, 50, 10, 20, 50, 100, 200, 255};
  for (size_t i = 0; i < 8; i++)
    if (!read_field(f, fields[i], sizes[i])) return false;
  uint8_t* bytes[] = {&h->category, &h->hardware, &h->mem_modules, &h->xmem_modules,
                      &h->original, &h->app_auto_update, &h->page_count};
  for (uint8_t* b : bytes)
    if (!read_field(f, b, 1)) return false;
  return read_field(f, h->custom, MOD_CUSTOM_SIZE);
}

// Looks at the fourth magic character only, so everything but a 2 there counts as MOD1; the magic
// has to be checked elsewhere.
bool mod_is_mod2(const mod_header_t* h) { return h->magic[3] == '2'; }

long mod_page_size(const mod_header_t* h) { return mod_is_mod2(h) ? MOD2_PAGE_SIZE : MOD1_PAGE_SIZE; }

bool mod_report_header_field(const char* field, int value) {
  fprintf(stderr, "Bad mod header field %s value %d (0x%02x)\n", field, value, value);
  return false;
}

bool mod_report_page_field(const char* field, int value) {
  fprintf(stderr, "Bad mod page field %s value %d (0x%02x)\n", field, value, value);
  return false;
}

// The five bytes compared include the NUL after the magic. A file_size of 0 skips the length
// check; otherwise the file must be exactly the header plus its pages. The range checks all run,
// so each bad field is reported.
bool mod_header_valid(const mod_header_t* h, uint64_t file_size) {
  if (!h) return false;
  long page_size;
  if (memcmp(h->magic, "MOD2", 5) == 0)
    page_size = MOD2_PAGE_SIZE;
  else if (memcmp(h->magic, "MOD1", 5) == 0)
    page_size = MOD1_PAGE_SIZE;
  else
    return false;
  if (file_size && file_size != (uint64_t)MOD_HEADER_SIZE + (uint64_t)h->page_count * (uint64_t)page_size)
    return false;
  struct check_t {
    const char* name;
    uint8_t value;
    uint8_t max;
  };
  const check_t checks[] = {{"MemModules", h->mem_modules, 4}, {"XMemModules", h->xmem_modules, 3},
                            {"Original", h->original, 1},      {"AppAutoUpdate", h->app_auto_update, 1},
                            {"Category", h->category, 7},      {"Hardware", h->hardware, 10}};
  bool ok = true;
  for (const check_t& c : checks)
    if (c.value > c.max) ok = mod_report_header_field(c.name, c.value);
  return ok;
}

static bool read_page_bytes(FILE* f, mod_page_t* p) {
  uint8_t* bytes[] = {&p->page, &p->page_group, &p->bank, &p->bank_group, &p->ram, &p->write_protect, &p->fat};
  for (uint8_t* b : bytes)
    if (!read_field(f, b, 1)) return false;
  return true;
}

bool mod1_read_page(FILE* f, mod_page_t* p) {
  if (!f || !p) return false;
  memset(p, 0, sizeof *p);
  return read_field(f, p->name, 20) && read_field(f, p->id, 9) && read_page_bytes(f, p) &&
         read_field(f, p->image, MOD_PAGE_BYTES) && read_field(f, p->custom, MOD_CUSTOM_SIZE);
}

// Reads the MOD2 form, where each word takes two bytes, high byte first: 01 23 is 0x123. A word of
// 1024 or more does not fit ten bits and fails the page; otherwise the words are packed into the
// MOD1 form.
bool mod2_read_page(FILE* f, mod_page_t* p) {
  if (!f || !p) return false;
  memset(p, 0, sizeof *p);
  uint8_t head[36];
  uint8_t image[2 * MOD_PAGE_WORDS];
  if (!read_field(f, head, sizeof head) || !read_field(f, image, sizeof image) ||
      !read_field(f, p->custom, MOD_CUSTOM_SIZE))
    return false;
  memcpy(p->name, head, 20);
  memcpy(p->id, head + 20, 9);
  // Fills seven one-byte fields at once, so these must stay adjacent in mod_page_t and in the
  // order of read_page_bytes.
  memcpy(&p->page, head + 29, 7);
  uint16_t words[MOD_PAGE_WORDS];
  for (int i = 0; i < MOD_PAGE_WORDS; i++) {
    words[i] = (uint16_t)(image[2 * i] << 8 | image[2 * i + 1]);
    if (words[i] >= 1024) return false;
  }
  mod_pack_words(words, p->image);
  return true;
}

bool mod_read_page(FILE* f, const mod_header_t* h, mod_page_t* p) {
  return mod_is_mod2(h) ? mod2_read_page(f, p) : mod1_read_page(f, p);
}

bool mod_page_valid(const mod_page_t* p) {
  if (!p) return false;
  bool ok = true;
  if (!(p->page <= 15 || (p->page >= 31 && p->page <= 111))) ok = mod_report_page_field("Page", p->page);
  if (p->bank < 1 || p->bank > 4) ok = mod_report_page_field("Bank", p->bank);
  if (p->page_group > 8) ok = mod_report_page_field("PageGroup", p->page_group);
  if (p->bank_group > 8) ok = mod_report_page_field("BankGroup", p->bank_group);
  if (p->ram > 1) ok = mod_report_page_field("RAM", p->ram);
  if (p->write_protect > 1) ok = mod_report_page_field("WriteProtect", p->write_protect);
  if (p->fat > 1) ok = mod_report_page_field("FAT", p->fat);
  // Group 0 goes with pages up to 31, other groups with 32 and up: page 40 in group 0 fails, as
  // does page 8 in group 1.
  if ((p->page_group == 0 && p->page > 31) || (p->page_group != 0 && p->page < 32)) {
    mod_report_page_field("PageGroup", p->page_group);
    ok = mod_report_page_field("Page", p->page);
  }
  return ok;
}

// Expects the position just after the header and returns to it, so the pages can be read again. A
// page that cannot be read makes the count -1. The lowest page stays 16 when none lies in 8 to 15.
int mod_count_rom_pages(FILE* f, const mod_header_t* h, int* lowest_fixed) {
  long start = ftell(f);
  if (start < 0) return -1;
  int count = 0, lowest = 16;
  mod_page_t* page = (mod_page_t*)malloc(sizeof(mod_page_t));
  if (!page) return -1;
  for (int i = 0; i < h->page_count && count >= 0; i++) {
    if (!mod_read_page(f, h, page)) {
      count = -1;
      break;
    }
    if (page->ram == 0) count++;
    if (page->page >= 8 && page->page <= 15 && page->page < lowest) lowest = page->page;
  }
  free(page);
  if (fseek(f, start, SEEK_SET) != 0) return -1;
  if (lowest_fixed) *lowest_fixed = lowest;
  return count;
}

// Hashes the whole file, header included, but only after the header and the length have passed. On
// success the position is left at the first page, ready for mod_read_page.
bool mod_file_digest(FILE* f, char digest[65]) {
  if (!f || !digest) return false;
  digest[0] = 0;
  if (fseek(f, 0, SEEK_END) != 0) return false;
  long size = ftell(f);
  if (size <= 0 || fseek(f, 0, SEEK_SET) != 0) return false;
  mod_header_t h;
  if (!mod_read_header(f, &h) || !mod_header_valid(&h, (uint64_t)size) || fseek(f, 0, SEEK_SET) != 0) return false;
  uint8_t out[32];
  sha256_t ctx;
  sha256_init(&ctx, out);
  uint8_t chunk[4096];
  for (long left = size; left > 0;) {
    size_t n = left > (long)sizeof chunk ? sizeof chunk : (size_t)left;
    if (read_fully(f, chunk, n) != n) return false;
    sha256_update(&ctx, chunk, n);
    left -= (long)n;
  }
  sha256_final(&ctx);
  sha256_hex(out, digest);
  return fseek(f, MOD_HEADER_SIZE, SEEK_SET) == 0;
}

// Four ten-bit words lie in five bytes, low bits first: 01 08 30 00 01 gives 1, 2, 3, 4.
void mod_unpack_words(const uint8_t* b, uint16_t* w) {
  for (int g = 0; g < MOD_PAGE_WORDS / 4; g++, b += 5, w += 4) {
    w[0] = (uint16_t)(b[0] | (b[1] & 0x03) << 8);
    w[1] = (uint16_t)(b[1] >> 2 | (b[2] & 0x0F) << 6);
    w[2] = (uint16_t)(b[2] >> 4 | (b[3] & 0x3F) << 4);
    w[3] = (uint16_t)(b[3] >> 6 | b[4] << 2);
  }
}

// Reverse of mod_unpack_words. Words must be below 1024, since a higher bit would run into the
// next word: bit 10 of w[0] lands on bit 0 of w[1].
void mod_pack_words(const uint16_t* w, uint8_t* b) {
  for (int g = 0; g < MOD_PAGE_WORDS / 4; g++, b += 5, w += 4) {
    b[0] = (uint8_t)(w[0] & 0xFF);
    b[1] = (uint8_t)((w[1] << 2 | w[0] >> 8) & 0xFF);
    b[2] = (uint8_t)((w[1] >> 6 | w[2] << 4) & 0xFF);
    b[3] = (uint8_t)((w[2] >> 4 | w[3] << 6) & 0xFF);
    b[4] = (uint8_t)((w[3] >> 2) & 0xFF);
  }
}

// Stops at a NUL, after n characters or when dst is full, so src needs no terminator. The limit
// cap counts the NUL, and trailing spaces are trimmed after the copy.
void mod_printable_text(char* dst, size_t cap, const char* src, size_t n) {
  if (!dst || cap == 0) return;
  size_t k = 0;
  for (size_t i = 0; i < n && src[i] && k + 1 < cap; i++) {
    unsigned char c = (unsigned char)src[i];
    dst[k++] = c >= 0x20 && c <= 0x7E ? (char)c : '?';
  }
  while (k > 0 && dst[k - 1] == ' ') k--;
  dst[k] = 0;
}

bool module_file_probe(const char* path, module_file_info_t* info) {
  if (!info) return false;
  memset(info, 0, sizeof *info);
  if (!path) return false;
  FILE* f = platform_file_open_read(path);
  if (!f) return false;
  mod_header_t h;
  if (!mod_read_header(f, &h) || (memcmp(h.magic, "MOD1", 4) != 0 && memcmp(h.magic, "MOD2", 4) != 0)) {
    fclose(f);
    return false;
  }
  long page_size = mod_page_size(&h);
  for (int i = 0; i < h.page_count; i++) {
    uint8_t head[30];
    // Reads only the first 30 bytes of a page. A missing page ends the loop, but the probe still
    // succeeds with the header's data.
    if (fseek(f, MOD_HEADER_SIZE + i * page_size, SEEK_SET) != 0 || !read_field(f, head, sizeof head)) break;
    // Byte 29 is the page number, behind 20 bytes of name and 9 of id. Two pages make a port: 8
    // and 9 give 1, 14 and 15 give 4. The last such page wins.
    if (head[29] >= 8 && head[29] <= 15) info->fixed_port = head[29] / 2 - 3;
  }
  fclose(f);
  mod_printable_text(info->title, sizeof info->title, h.title, sizeof h.title);
  mod_printable_text(info->name, sizeof info->name, h.name, sizeof h.name);
  const char* base = path;
  for (const char* s = path; *s; s++)
    if (*s == '/' || *s == '\\') base = s + 1;
  snprintf(info->file_name, sizeof info->file_name, "%.63s", base);
  info->hardware = h.hardware;
  info->mem_modules = h.mem_modules;
  info->xmem_modules = h.xmem_modules;
  info->page_count = h.page_count;
  info->present = 1;
  return true;
}

// A given digest decides alone and the title is then ignored; without either, a valid file is
// enough.
bool module_file_matches(const char* path, const char* digest, const char* title) {
  FILE* f = path ? platform_file_open_read(path) : nullptr;
  if (!f) return false;
  char text[65];
  bool valid = mod_file_digest(f, text);
  bool result = valid;
  if (digest) {
    result = valid && strcmp(text, digest) == 0;
  } else if (valid && title) {
    mod_header_t h;
    result = false;
    if (fseek(f, 0, SEEK_SET) == 0 && mod_read_header(f, &h)) {
      char raw[51];
      memcpy(raw, h.title, 50);
      raw[50] = 0;
      char* utf8 = latin1_to_utf8_alloc(raw);
      result = utf8 && strcmp(utf8, title) == 0;
      free(utf8);
    }
  }
  fclose(f);
  return result;
}
