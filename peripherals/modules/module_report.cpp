/*
 * Writes two text reports about the pages of an HP-41 and reads the page names out of module
 * files. Both reports pass through run_report, which turns away other models, allocates one page
 * image and lends it to a callback; the callback captures each page into that image and prints
 * from it. Names and IDs are not taken from the running simulator: the module's file is read again
 * and page_file_index links a page to its record there. When that fails, the module name known to
 * the simulator is used instead.
 */
#include "peripherals/modules/module_report.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/modules/plugged_module.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"
#include "core/util/platform_file.h"
#include "core/util/text_encoding.h"
#include "peripherals/modules/mod_file.h"
#include "peripherals/modules/rom_page.h"

// Two arguments are always passed on, so a format must consume two strings; callers with a single
// field add a "%s" and pass "" for it. The text is joined as Latin-1 first and converted once.
static void latin1_field(char* dst, size_t cap, const char* format, const char* a, const char* b) {
  char raw[256];
  snprintf(raw, sizeof raw, format, a, b);
  latin1_to_utf8(raw, dst, cap);
}

// Reads the page records in file order through one reused buffer. One unreadable or invalid page
// discards the whole list, and the count stays 0 unless the complete list is returned.
mod_page_summary_t* mod_file_page_summaries(const char* path, int* count) {
  if (count) *count = 0;
  FILE* f = path ? platform_file_open_read(path) : nullptr;
  if (!f) return nullptr;
  mod_header_t h;
  mod_page_t* page = (mod_page_t*)malloc(sizeof(mod_page_t));
  long size = -1;
  if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
  bool ok = page && size > 0 && fseek(f, 0, SEEK_SET) == 0 && mod_read_header(f, &h) &&
            mod_header_valid(&h, (uint64_t)size);
  // At least one element is requested, because calloc of zero elements may return null and a file
  // without pages would then look like a failure.
  mod_page_summary_t* out = ok ? (mod_page_summary_t*)calloc(h.page_count ? h.page_count : 1, sizeof *out) : nullptr;
  ok = ok && out;
  // Each copy is one byte longer than its field and zeroed, so it is terminated even when the
  // field is filled to its full width.
  char name[21] = {0}, title[51] = {0};
  if (ok) {
    memcpy(name, h.name, 20);
    memcpy(title, h.title, 50);
  }
  for (int i = 0; ok && i < h.page_count; i++) {
    if (!mod_read_page(f, &h, page) || !mod_page_valid(page)) {
      ok = false;
      break;
    }
    char pname[21] = {0}, pid[10] = {0};
    memcpy(pname, page->name, 20);
    memcpy(pid, page->id, 9);
    latin1_field(out[i].module, sizeof out[i].module, "%.20s %.50s", name, title);
    latin1_field(out[i].page_name, sizeof out[i].page_name, "%.19s%s", pname, "");
    latin1_field(out[i].page_id, sizeof out[i].page_id, "%.8s%s", pid, "");
    out[i].write_protect = page->write_protect != 0;
    out[i].ram = page->ram != 0;
  }
  free(page);
  fclose(f);
  if (!ok) {
    free(out);
    return nullptr;
  }
  if (count) *count = h.page_count;
  return out;
}

// Decodes the function table at the start of a page: word 0 is the XROM number, word 1 the
// function count, and from word 2 on each function has a pair of words whose low bytes form its
// entry offset.
static void report_function_table(report_buf_t* out, sim_t* sim, int bank, int page, plugged_module_t* module,
                                  const rom_page_image_t* image) {
  const uint32_t* w = image->words;
  int xrom = (int)(w[0] & 0x3FF), count = (int)(w[1] & 0x3FF);
  report_buf_printf(out, "  XROM: %d  FCNS: %d\r\n", xrom, count);
  rom_page_image_t* partner = (rom_page_image_t*)malloc(sizeof(rom_page_image_t));
  bool eight_k = false;
  plugged_module_t* other = nullptr;
  // The other half of an 8K block is the page whose number differs in the lowest bit, such as 8
  // and 9. It counts only if the same module fills it in this bank and its image is complete;
  // otherwise far entries are reported as not decoded.
  if (partner && sim_get_page_info(sim, (uint8_t)bank, (uint8_t)(page ^ 1), &other, nullptr, nullptr) &&
      other == module) {
    rom_page_words(sim, bank, page ^ 1, partner);
    eight_k = partner->complete;
  }
  report_buf_printf(out, "  XROM  Addr Function    Type\r\n");
  for (int k = 0; k <= count; k++) {
    uint32_t high = w[2 + 2 * k], low = w[3 + 2 * k];
    // A pair of zero words ends the table even if the count promises more. The count is at most
    // 1023, so the last index read is 3 + 2 * 1023 = 2049, well inside the page.
    if ((high & 0x3FF) == 0 && (low & 0x3FF) == 0) break;
    // Words 0x201 and 0x023 give offset 0x123, and bit 0x200 of the first marks user code. In page
    // 8 the address printed is 0x8123.
    int e = (int)(((high & 0xFF) << 8) | (low & 0xFF));
    bool user = (high & 0x200) != 0;
    report_buf_printf(out, "  %02d,%02d %04X ", xrom, k, page * 4096 + e);
    const uint32_t* words = w;
    // An offset past 4095 lies in the partner page. 0x1234 becomes 0x234 there; an offset with bit
    // 0x8000 set, such as 0xF234, points backwards and also becomes 0x234.
    if (e > 4095) {
      if (eight_k && e <= 8191) {
        words = partner->words;
        e -= 4096;
      } else if (eight_k && (e & 0x8000)) {
        words = partner->words;
        e &= 0xFFF;
      } else {
        report_buf_printf(out, "            %s (Not decoded)\r\n", user ? "USER CODE" : "8K MCODE");
        continue;
      }
    }
    if (user) {
      report_buf_printf(out, " USER CODE%s\r\n", e > 4093 ? " (truncated)" : "");
      continue;
    }
    rom_fat_name(words, e, out);
    report_buf_printf(out, " %dK MCODE", eight_k ? 8 : 4);
    // The first word of the routine tells the type: nonzero means programmable. If it is zero the
    // next word decides, where zero means immediate. The test for 4095 comes in between because
    // that next word would lie outside the page.
    if (words[e] != 0)
      report_buf_printf(out, " Programmable");
    else if (e == 4095)
      report_buf_printf(out, " Nonprogrammable (truncated)");
    else
      report_buf_printf(out, " Nonprogrammable%s", words[e + 1] == 0 ? " Immediate" : " NULLable");
    report_buf_printf(out, "\r\n");
  }
  free(partner);
}

static void report_page_bank(report_buf_t* out, sim_t* sim, int bank, int page, const rom_page_image_t* image) {
  plugged_module_t* module = nullptr;
  bool ram = false, we = false;
  sim_get_page_info(sim, (uint8_t)bank, (uint8_t)page, &module, &ram, &we);
  const uint32_t* w = image->words;
  int count = 0;
  mod_page_summary_t* summaries = module ? mod_file_page_summaries(module_path(module), &count) : nullptr;
  int index = page_file_index(sim, bank, page);
  // No summary is used if the file could not be read or the index does not fit it; the ID is then
  // printed from the raw words alone.
  const mod_page_summary_t* summary = summaries && index >= 0 && index < count ? &summaries[index] : nullptr;
  char name[256] = "(built-in operating system)";
  if (module) latin1_to_utf8(module_name(module) ? module_name(module) : "", name, 192);
  report_buf_printf(out, "[page %X bank %d]%s module: %s\r\n", page, bank + 1,
                    active_bank_of_page(sim, page) == bank ? " *" : "", name);
  char id[64] = "";
  // The ID is stored backwards, so the words are read from 4094 down to 4091. Each yields a
  // character and perhaps a separate punctuation mark, which is a single char without terminator
  // and hence needs strncat with a length of 1.
  for (int i = 4094; i >= 4091; i--) {
    char mark = 0;
    const char* text = lcd_char_text((int)(w[i] & 0xFF), &mark);
    if (strlen(id) + strlen(text) + 1 < sizeof id) strcat(id, text);
    if (mark && strlen(id) + 2 < sizeof id) strncat(id, &mark, 1);
  }
  if (summary) {
    report_buf_printf(out, "  ROM: %s  ID: %s", summary->page_name, summary->page_id);
    if (id[0]) report_buf_printf(out, "  (actual ID: \"%s\")", id);
  } else {
    report_buf_printf(out, "  ROM: (no module file page)");
    if (id[0]) report_buf_printf(out, "  (raw ID bytes: \"%s\" - unverified)", id);
  }
  report_buf_printf(out, "\r\n  RAM: %s  WRITE ENABLE: %s%s\r\n", ram ? "yes" : "no", we ? "yes" : "no",
                    summary && summary->write_protect ? " (file declares write protected)" : "");
  uint32_t sum = rom_page_sum(w);
  report_buf_printf(out, "  YCRC: %08X  CHECKSUM: %03X", rom_page_ycrc(w, ROM_PAGE_WORDS), w[4095] & 0x3FF);
  if (rom_page_checksum_ok(w))
    report_buf_printf(out, " (Correct)\r\n");
  else
    report_buf_printf(out, " (Incorrect - computed: %03X)\r\n", rom_page_checksum_for(sum));
  if (rom_page_has_fat(image)) report_function_table(out, sim, bank, page, module, image);
  unsigned v[7];
  // Words 4084 to 4090 are the entry points 0xFF4 to 0xFFA. A nonzero word is shown as its own
  // address, an empty one as 000: word 4086 in use prints FF6.
  for (int i = 0; i < 7; i++) v[i] = w[4084 + i] ? 0xFF4u + (unsigned)i : 0;
  report_buf_printf(out, "  VECTORS: pause %03X main %03X wake %03X off %03X io %03X deep-wake %03X cold %03X\r\n",
                    v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  free(summaries);
}

typedef void (*report_pages_fn)(report_buf_t* out, sim_t* sim, rom_page_image_t* image);

// The one-line answer of other models, or the pages through `body`.
static size_t run_report(sim_t* sim, char* text, size_t cap, report_pages_fn body) {
  report_buf_t out{text, cap, 0, false};
  // The text is made an empty string first, so the caller can print it even when the image cannot
  // be allocated and the length is 0.
  if (text && cap) text[0] = 0;
  if (!sim || sim->platform != PLATFORM_COCONUT) {
    report_buf_printf(&out, "Module page reports apply to HP-41 (Coconut) models.\r\n");
    return out.length;
  }
  rom_page_image_t* image = (rom_page_image_t*)malloc(sizeof(rom_page_image_t));
  if (!image) return 0;
  body(&out, sim, image);
  free(image);
  return out.length;
}

// Goes by page first and then by bank, so the banks of one page stand together; combinations that
// cannot be captured are skipped.
static void info_pages(report_buf_t* out, sim_t* sim, rom_page_image_t* image) {
  int banks = sim_get_max_rom_bank(sim);
  for (int page = 0; page < 16; page++)
    for (int bank = 0; bank < banks; bank++)
      if (rom_page_capture(sim, bank, page, image)) report_page_bank(out, sim, bank, page, image);
}

size_t module_info_report(sim_t* sim, char* text, size_t cap) { return run_report(sim, text, cap, info_pages); }

// Characters of UTF-8 text (continuation bytes not counted).
static size_t utf8_chars(const char* s) {
  size_t n = 0;
  for (; *s; s++)
    if (((unsigned char)*s & 0xC0) != 0x80) n++;
  return n;
}

// Shows only the bank active at the moment of the call, so a banked page can give a different line
// later.
static void view_pages(report_buf_t* out, sim_t* sim, rom_page_image_t* image) {
  for (int page = 0; page < 16; page++) {
    int bank = active_bank_of_page(sim, page);
    if (!rom_page_capture(sim, bank, page, image)) continue;
    plugged_module_t* module = nullptr;
    sim_get_page_info(sim, (uint8_t)bank, (uint8_t)page, &module, nullptr, nullptr);
    char name[64] = "";
    const uint32_t* w = image->words;
    // The page is named after its first function, provided that is machine code (bit 0x200 clear)
    // with its entry in this page, from 1 to 4095. No partner page is consulted here.
    if (rom_page_has_fat(image) && !(w[2] & 0x200)) {
      int e = (int)(((w[2] & 0xFF) << 8) | (w[3] & 0xFF));
      if (e >= 1 && e <= 4095) {
        report_buf_t n{name, sizeof name, 0, false};
        rom_fat_name(w, e, &n);
      }
    }
    // Only a name of eight or more characters is shown; a shorter one is dropped and leaves the
    // column blank.
    if (utf8_chars(name) <= 7) name[0] = 0;
    char origin[192] = "(built-in operating system)";
    if (module) {
      int count = 0;
      mod_page_summary_t* summaries = mod_file_page_summaries(module_path(module), &count);
      int index = page_file_index(sim, bank, page);
      if (summaries && index >= 0 && index < count)
        snprintf(origin, sizeof origin, "%s", summaries[index].module);
      else
        latin1_to_utf8(module_name(module) ? module_name(module) : "", origin, sizeof origin);
      free(summaries);
    }
    // The padding to 11 columns is worked out in characters, since a printf width counts bytes and
    // would shift lines with multi-byte characters. A name of 9 characters gets 2 spaces.
    size_t chars = utf8_chars(name);
    report_buf_printf(out, "%02d: %s%*s [%s]\r\n", page, name, chars < 11 ? (int)(11 - chars) : 0, "", origin);
  }
}

size_t module_page_report(sim_t* sim, char* text, size_t cap) { return run_report(sim, text, cap, view_pages); }
