/*
 * Copies ROM pages out of the simulator and decodes them into names and integrity figures.
 * rom_page_words fills an image through sim_read_rom; the decoders after it work on plain word or
 * byte arrays and need no simulator. Names pass through lcd_char_text into a report_buf_t, whose
 * length keeps growing after the text stops fitting, so a call without a buffer measures.
 */
#include "peripherals/modules/rom_page.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/chips/chip.h"
#include "core/nut/nut_cpu.h"
#include "core/sim/sim.h"

void report_buf_printf(report_buf_t* buf, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring call uses up its list, so it gets the copy and args stays fresh for the real
  // write.
  va_list copy;
  va_copy(copy, args);
  int n = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n > 0) {
    if (buf->text && buf->cap && !buf->truncated) {
      // While truncated is unset, length stays below cap. With cap 10 and length 7, three
      // characters meet room 3: the last is lost to the NUL and truncated is set.
      size_t room = buf->cap - buf->length;
      vsnprintf(buf->text + buf->length, room, format, args);
      if ((size_t)n >= room) buf->truncated = true;
    }
    buf->length += (size_t)n;
  }
  va_end(args);
}

// The first chip whose active_bank register can be read at index page decides; without one the
// answer is bank 0.
int active_bank_of_page(sim_t* sim, int page) {
  for (chip_t* c = sim_get_next_chip(sim, nullptr); c; c = sim_get_next_chip(sim, c)) {
    int reg = sim_find_chip_register(sim, c, "active_bank");
    uint64_t v = 0;
    if (reg >= 0 && sim_read_register(sim, c, reg, page, &v)) return (int)v;
  }
  return 0;
}

void rom_page_words(sim_t* sim, int bank, int page, rom_page_image_t* image) {
  image->complete = true;
  for (int n = 0; n < ROM_PAGE_WORDS; n++) {
    rom_word_t w = 0;
    if (!sim_read_rom(sim, (uint8_t)bank, (uint32_t)page * 4096 + (uint32_t)n, &w)) {
      // A failed word reads as 0 and the loop goes on, so the image is fully defined even when
      // incomplete.
      image->complete = false;
      w = 0;
    }
    image->words[n] = w;
  }
}

bool rom_page_capture(sim_t* sim, int bank, int page, rom_page_image_t* image) {
  if (!sim_get_page_info(sim, (uint8_t)bank, (uint8_t)page, nullptr, nullptr, nullptr)) return false;
  rom_page_words(sim, bank, page, image);
  return image->complete;
}

int page_file_index(sim_t* sim, int bank, int page) { return nut_page_file_index(sim, bank, page); }

// Each of the f entries takes two words from word 2 on, and a zero pair must follow: f = 3 fills
// words 2..7, so 8 and 9 are tested.
bool rom_page_has_fat(const rom_page_image_t* image) {
  const uint32_t* w = image->words;
  uint32_t f = w[1] & 0x3FF;
  if ((w[0] & 0x3E0) != 0 || f < 1 || f > 64) return false;
  return (w[2 * f + 2] & 0x3FF) == 0 && (w[2 * f + 3] & 0x3FF) == 0;
}

bool rom_image_has_fat(const uint8_t* image, size_t size, int page) {
  size_t at = (size_t)page * ROM_PAGE_IMAGE_BYTES;
  if (page < 0 || at + 4 > size) return false;
  int w0 = image[at] << 8 | image[at + 1];
  int w1 = image[at + 2] << 8 | image[at + 3];
  return w0 < 32 && w1 >= 1 && w1 <= 64;
}

static const char* const lcd_chars[128] = {
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "\xE2\x86\x91", "_",
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", "{", "-", "}", "/",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "~", ";", "<", "=", ">", "?",
    "\xCD\xB0", "a", "b", "c", "d", "e", "\xC2\xAF", "\xE2\xB8\x86", "~", "~", "~", "~", "\xC2\xB5", "~", "\xCE\xA3", "\xE2\x88\xA1",
    "~", "~", "~", "~", "~", "~", "\xC2\xAF", "~", "~", "~", "~", "~", "\xC2\xB5", "~", "~", "\xE2\x88\xA1",
    "~", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "~", "~", "~", "\xCE\xA3", "\xCD\xB0",
};

const char* lcd_char_text(int code, char* punctuation) {
  static const char marks[4] = {0, '.', ':', ','};
  if (punctuation) *punctuation = marks[(code >> 6) & 3];
  // Bit 8 picks the upper half of the table: 0x101 gives index 65, "a".
  return lcd_chars[((code >> 2) & 0x40) | (code & 0x3F)];
}

// The name runs backwards from the entry, at most 11 words, and bit 7 marks its last character:
// 0x01 just before the entry and 0x82 before that give "AB".
void rom_fat_name(const uint32_t* words, int offset, report_buf_t* out) {
  size_t start = out->length;
  for (int i = offset - 1; i >= offset - 11 && i >= 0; i--) {
    if (i > 4095) continue;
    uint32_t w = words[i];
    const char* text = lcd_char_text((int)(((w >> 6) & 1) << 8 | (w & 0x3F)), nullptr);
    if (out->length - start + strlen(text) < 62) report_buf_printf(out, "%s", text);
    if (w & 0x80) break;
  }
}

uint32_t rom_page_sum(const uint32_t* words) {
  uint32_t s = 0;
  for (int i = 0; i < 4095; i++) {
    s += words[i] & 0x3FF;
    // A carry out of ten bits is added back in: 0x3FF + 2 = 0x401 becomes 2.
    s = (s & 0x3FF) + (s >> 10);
  }
  return s;
}

// Any page other than an all-zero one sums to 1..0x3FF, and (-S) & 0x3FF
// then passes the check below; an all-zero page needs the checksum 1.
uint32_t rom_page_checksum_for(uint32_t sum) { return sum == 0 ? 1 : (0u - sum) & 0x3FF; }

// Sum 5 needs checksum 0x3FB: the total 0x400 folds to 1.
static bool checksum_passes(uint32_t checksum, uint32_t sum) {
  uint32_t t = (checksum & 0x3FF) + (sum & 0x3FF);
  return (t & 0x3FF) + (t >> 10) == 1;
}

bool rom_page_checksum_ok(const uint32_t* words) { return checksum_passes(words[4095], rom_page_sum(words)); }

uint32_t crc32_mpeg2(const uint8_t* data, size_t n, uint32_t crc) {
  for (size_t i = 0; i < n; i++) {
    crc ^= (uint32_t)data[i] << 24;
    for (int k = 0; k < 8; k++) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

uint32_t rom_page_ycrc(const uint32_t* words, int count) {
  uint32_t crc = 0xFFFFFFFFu;
  for (int i = 0; i < count; i++) {
    uint8_t bytes[2] = {(uint8_t)(words[i] >> 8), (uint8_t)words[i]};
    crc = crc32_mpeg2(bytes, 2, crc);
  }
  return crc;
}
