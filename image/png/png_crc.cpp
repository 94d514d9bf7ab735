/*
 * Computes the CRC-32 of a byte range through the fastest routine the processor supports. The
 * update routines pass on an uncomplemented register; the public functions start it at all ones
 * and complement the result. Lookup tables built at compile time serve the portable routine and
 * the odd bytes of the folding ones. One list of supported forms, built on first use, feeds both
 * the automatic choice and the functions that run a form by number.
 */
#include "image/png/png_crc.h"

#include <array>
#include <bit>
#include <cstring>

#include "image/png/png_crc_internal.h"

static_assert(std::endian::native == std::endian::little, "the CRC loads little-endian words");

namespace {

constexpr png_crc_tables_t make_tables() {
  png_crc_tables_t t{};
  for (uint32_t n = 0; n < 256; n++) {
    uint32_t c = n;
    // For n = 128, seven shifts leave 1 and the eighth step yields 0xEDB88320.
    for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][n] = c;
  }
  for (uint32_t n = 0; n < 256; n++) {
    for (int k = 1; k < 8; k++) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
  }
  return t;
}

}  // namespace

// The header's extern declaration gives this constant external linkage, which the inline
// png_crc32_byte needs in other source files.
constexpr png_crc_tables_t png_crc32_tables = make_tables();

namespace {

struct crc_form_t {
  const char* name;
  uint32_t (*update)(uint32_t crc, const uint8_t* data, size_t length);
};

constexpr crc_form_t wide_form = {"vpclmul", png_crc32_wide_update};
constexpr crc_form_t clmul_form = {"pclmul", png_crc32_clmul_update};
constexpr crc_form_t table_form = {"table", png_crc32_table_update};

// The forms this processor runs, fastest first.
struct supported_forms_t {
  const crc_form_t* list[3];
  unsigned count;
};

const supported_forms_t& supported_forms() {
  static const supported_forms_t f = [] {
    supported_forms_t s{};
    if (png_crc32_wide_supported()) s.list[s.count++] = &wide_form;
    if (png_crc32_clmul_supported()) s.list[s.count++] = &clmul_form;
    // Added unconditionally and last, so list[0] exists on every processor.
    s.list[s.count++] = &table_form;
    return s;
  }();
  return f;
}

}  // namespace

uint32_t png_crc32_table_update(uint32_t crc, const uint8_t* data, size_t length) {
  const auto& t = png_crc32_tables;
  for (; length >= 8; length -= 8, data += 8) {
    uint32_t lo, hi;
    std::memcpy(&lo, data, 4);
    std::memcpy(&hi, data + 4, 4);
    lo ^= crc;  // little-endian words: the first byte is the lowest
    // The first byte has seven more after it in this step, hence row 7; the last has none, hence
    // row 0. The 32-bit register overlaps only the first four bytes, so hi is used unmixed.
    crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
          t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
  }
  for (; length > 0; length--, data++) crc = png_crc32_byte(crc, *data);
  return crc;
}

// The folding forms take 16 bytes and more; fewer go straight to the tables.
constexpr size_t FOLD_MIN = 16;

namespace {

// The fastest forms, chosen once before main: a PNG chunk header costs about
// as much as the choice would. Below 64 bytes the folding forms are one.
const auto fastest_update = supported_forms().list[0]->update;
const auto fastest_short_update = png_crc32_clmul_supported() ? png_crc32_clmul_short : png_crc32_table_update;

}  // namespace

uint32_t png_crc32(const uint8_t* data, size_t length) {
  // Zero length reads nothing and returns ~0xFFFFFFFF, which is 0.
  if (length < FOLD_MIN) return ~png_crc32_table_update(0xFFFFFFFFu, data, length);
  if (length < 64) return ~fastest_short_update(0xFFFFFFFFu, data, length);
  return ~fastest_update(0xFFFFFFFFu, data, length);
}

unsigned png_crc32_form_count() { return supported_forms().count; }

const char* png_crc32_form_name(unsigned form) {
  return form < supported_forms().count ? supported_forms().list[form]->name : nullptr;
}

uint32_t png_crc32_form(unsigned form, const uint8_t* data, size_t length) {
  const supported_forms_t& f = supported_forms();
  // Short input is safe here without the length tests of png_crc32, since each update routine
  // falls back to the tables below 16 bytes.
  return ~f.list[form < f.count ? form : 0]->update(0xFFFFFFFFu, data, length);
}
